#include "utilities/net/wire.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <wx/debug.h>
#include <wx/sckaddr.h>

#include "platform/system.h"
#include "utilities/text.h"

namespace {

const long kPollMilliseconds = 100;

}  // namespace

ConnectOutcome ConnectSocket(wxSocketClient& socket, const std::string& host, unsigned short port) {
    wxIPV4address address;
    // The toolkit asserts on an empty name; it cannot resolve either way.
    if (host.empty() || !address.Hostname(WideFromLibc(host))) return ConnectOutcome::kHostNotFound;
    address.Service(port);
    return socket.Connect(address, true) ? ConnectOutcome::kConnected : ConnectOutcome::kFailed;
}

bool WriteAll(wxSocketClient& socket, const char* data, size_t length) {
    for (size_t sent = 0; sent < length;) {
        socket.Write(data + sent, static_cast<wxUint32>(length - sent));
        if (socket.LastCount() == 0) return false;
        sent += socket.LastCount();
    }
    return true;
}

// The socket's wait comes back at once on a connection the peer has closed;
// the rest of the pause is then slept, so that waiting out a budget on a dead
// connection does not spin.
void WaitForByte(wxSocketClient& socket) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    socket.WaitForRead(0, kPollMilliseconds);
    char probe;
    socket.Peek(&probe, 1);
    if (socket.LastCount() != 0) return;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (waited < kPollMilliseconds) platform::SleepMilliseconds(static_cast<unsigned>(kPollMilliseconds - waited));
}

// Peeking never waits and the read that follows is served from what was
// peeked, so each pass costs one peek and one read however many bytes it takes.
int TakePending(wxSocketClient& socket, char* buffer, int count, bool throughLineEnd) {
    socket.Peek(buffer, static_cast<wxUint32>(count));
    int pending = static_cast<int>(socket.LastCount());
    if (pending == 0) return 0;
    if (throughLineEnd) {
        if (const void* lineEnd = std::memchr(buffer, '\n', static_cast<size_t>(pending)))
            pending = static_cast<int>(static_cast<const char*>(lineEnd) - buffer) + 1;
    }
    socket.Read(buffer, static_cast<wxUint32>(pending));
    wxASSERT(socket.LastCount() == static_cast<wxUint32>(pending));
    return pending;
}

bool ReadSome(wxSocketClient& socket, std::string& into, size_t most) {
    char buffer[16 * 1024];
    socket.Read(buffer, static_cast<wxUint32>(std::min(most, sizeof buffer)));
    const size_t count = socket.LastCount();
    into.append(buffer, count);
    return count != 0;
}
