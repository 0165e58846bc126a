#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include <wx/debug.h>
#include <wx/socket.h>

#include "platform/system.h"
#include "utilities/net/wire.h"
#include "utilities/net/zqws.h"

namespace {

const long kPollMilliseconds = 100;
// Largest piece of a header line taken in one pass.
const int kLineChunk = 4096;

// Waits until a byte may be pending, at most one polling pause. The socket's wait
// comes back at once on a connection the peer has closed; the rest of the pause is
// then slept, so that waiting out a budget on a dead connection does not spin.
void WaitForByte(wxSocketClient& s) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    s.WaitForRead(0, kPollMilliseconds);
    char probe;
    s.Peek(&probe, 1);
    if (s.LastCount() != 0) return;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (waited < kPollMilliseconds) platform::SleepMilliseconds(static_cast<unsigned>(kPollMilliseconds - waited));
}

// Takes the bytes already pending, at most `count` and, with `throughLineEnd`,
// none past the first LF; returns how many were stored (0 when none was pending).
// Peeking never waits and the read that follows is served from what was peeked,
// so each pass costs one peek and one read however many bytes it takes.
int TakePending(wxSocketClient& s, char* buffer, int count, bool throughLineEnd) {
    s.Peek(buffer, static_cast<wxUint32>(count));
    int pending = static_cast<int>(s.LastCount());
    if (pending == 0) return 0;
    if (throughLineEnd) {
        if (const void* lineEnd = std::memchr(buffer, '\n', static_cast<size_t>(pending)))
            pending = static_cast<int>(static_cast<const char*>(lineEnd) - buffer) + 1;
    }
    s.Read(buffer, static_cast<wxUint32>(pending));
    wxASSERT(s.LastCount() == static_cast<wxUint32>(pending));
    return pending;
}

}  // namespace

bool socket_connect(wxSocketClient& s, const char* host, int port) {
    return ConnectSocket(s, host ? host : "", static_cast<unsigned short>(port)) == ConnectResult::kConnected;
}

bool socket_write(wxSocketClient& s, const char* data, int length) {
    return length >= 0 && WriteAll(s, data, static_cast<size_t>(length));
}

bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds) {
    const std::time_t start = std::time(nullptr);
    int stored = 0;
    while (stored < count) {
        // One-second clock, read once per pass: a byte that arrives while the clock
        // still shows `seconds` elapsed is taken.
        if (seconds > 0 && std::time(nullptr) - start > seconds) return false;
        const int taken = TakePending(s, buffer + stored, count - stored, false);
        if (taken == 0) WaitForByte(s);
        stored += taken;
    }
    return true;
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, int byteSeconds, int maxBytes) {
    line.clear();
    // Every byte has its own budget, so the clock restarts whenever bytes arrive.
    std::time_t start = std::time(nullptr);
    for (;;) {
        const int room = std::min(maxBytes - line.GetLength(), kLineChunk);
        if (room <= 0) return false;
        if (byteSeconds > 0 && std::time(nullptr) - start > byteSeconds) return false;
        const size_t old = line.size();
        line.resize(old + static_cast<size_t>(room));
        const int taken = TakePending(s, &line[old], room, true);
        line.resize(old + static_cast<size_t>(taken));
        if (taken == 0) {
            WaitForByte(s);
            continue;
        }
        if (line.back() == '\n') return true;
        start = std::time(nullptr);
    }
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, int byteSeconds, int maxBytes) {
    CStdStr<char> line;
    for (;;) {
        if (!socket_read_line(s, line, byteSeconds, maxBytes - header.GetLength())) return false;
        header += line;
        if (line == "\r\n") return true;
    }
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line) {
    return socket_read_line(s, line, ZQWSBudgets().headerByteSeconds, kZQWSMaxHeaderBytes);
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header) {
    return socket_read_header(s, header, ZQWSBudgets().headerByteSeconds, kZQWSMaxHeaderBytes);
}

bool ZQWSExchange(const std::string& host, int port, const std::string& request, std::string& body,
                  const ZQWSBudgets& budgets) {
    body.clear();
    wxSocketClient s(wxSOCKET_NONE);
    if (!socket_connect(s, host.c_str(), port)) return false;
    SocketCloser closer(s);

    if (!socket_write(s, request.data(), static_cast<int>(request.size()))) return false;
    CStdStr<char> header;
    if (!socket_read_header(s, header, budgets.headerByteSeconds, kZQWSMaxHeaderBytes)) return false;
    const int length = ZQWSContentLength(header);
    if (length <= 0) return false;

    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (!socket_read(s, buffer.data(), length, budgets.bodySeconds)) return false;
    body = buffer.data();
    return true;
}
