#include "utilities/net/wire.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <wx/debug.h>
#include <wx/sckaddr.h>

#include "platform/system.h"
#include "platform/waiting.h"
#include "utilities/text.h"

namespace {

using Clock = std::chrono::steady_clock;

const long kPollMilliseconds = 100;
// The longest the one thread waits without serving its windows.
const long kSliceMilliseconds = 20;

long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Waits until `ready` (a wait of its own, at most the milliseconds it is
// given) says so, at most `milliseconds` in all, serving the program's windows
// between short slices (platform/waiting.h): the splash stays drawn and says
// what the program waits for. False at the time-out, and at once when the run
// has been ended.
template <typename Ready>
bool WaitInSlices(long milliseconds, Ready ready) {
    const Clock::time_point start = Clock::now();
    if (platform::RunEnded()) return false;
    for (;;) {
        const long left = std::max(0L, milliseconds - MillisecondsSince(start));
        if (ready(std::min(left, kSliceMilliseconds))) return true;
        if (!platform::ServeWindows()) return false;
        if (left <= kSliceMilliseconds) return false;
    }
}

long TimeoutMilliseconds(const wxSocketBase& socket) { return socket.GetTimeout() * 1000; }

bool WaitReadable(wxSocketClient& socket, long milliseconds) {
    return WaitInSlices(milliseconds, [&socket](long slice) { return socket.WaitForRead(0, slice); });
}

}  // namespace

SocketConnect ConnectSocket(wxSocketClient& socket, const std::string& host, unsigned short port) {
    wxIPV4address address;
    // The toolkit asserts on an empty name; it cannot resolve either way.
    if (host.empty() || !address.Hostname(WideFromLibc(host))) return {ConnectOutcome::kHostNotFound, {}};
    address.Service(port);
    const std::string peer = LibcFromWide(address.IPAddress().ToStdWstring()) + ":" + std::to_string(port);
    // The toolkit's own wait for the connection would answer no one: started
    // without waiting, the connection is waited for here, up to the same time-out.
    if (socket.Connect(address, false)) return {ConnectOutcome::kConnected, peer};
    if (!socket.IsOk() || socket.LastError() != wxSOCKET_WOULDBLOCK) return {ConnectOutcome::kFailed, peer};
    // The wait ends when the attempt has succeeded or failed, or at the time-out.
    if (!WaitInSlices(TimeoutMilliseconds(socket), [&socket](long slice) { return socket.WaitOnConnect(0, slice); }))
        return {platform::RunEnded() ? ConnectOutcome::kFailed : ConnectOutcome::kTimedOut, peer};
    return {socket.IsConnected() ? ConnectOutcome::kConnected : ConnectOutcome::kFailed, peer};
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
bool WaitForByte(wxSocketClient& socket) {
    const Clock::time_point start = Clock::now();
    WaitReadable(socket, kPollMilliseconds);
    if (platform::RunEnded()) return false;
    char probe;
    socket.Peek(&probe, 1);
    if (socket.LastCount() != 0) return true;
    WaitInSlices(kPollMilliseconds - MillisecondsSince(start), [](long slice) {
        platform::SleepMilliseconds(static_cast<unsigned>(slice));
        return false;
    });
    return !platform::RunEnded();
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

ReadSomeOutcome ReadSome(wxSocketClient& socket, std::string& into, size_t most) {
    // Read waits up to the time-out for a first byte itself, answering no one.
    if (!WaitReadable(socket, TimeoutMilliseconds(socket)))
        return platform::RunEnded() ? ReadSomeOutcome::kFailed : ReadSomeOutcome::kTimedOut;
    char buffer[16 * 1024];
    socket.Read(buffer, static_cast<wxUint32>(std::min(most, sizeof buffer)));
    const size_t count = socket.LastCount();
    into.append(buffer, count);
    if (count != 0) return ReadSomeOutcome::kRead;
    // A readable socket that gives nothing: the toolkit marks a stream the peer ended.
    return socket.IsClosed() ? ReadSomeOutcome::kClosed : ReadSomeOutcome::kFailed;
}
