// The web service's exchange, whole: connect, one write, the head line by line
// with a budget for each byte, the declared length, and the body against one
// budget, all on the run-time library's one-second clock.
#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include <wx/socket.h>

#include "base/encoding.h"
#include "utilities/net/wire.h"
#include "utilities/net/zqws.h"

namespace {

// Largest piece of a header line taken in one pass.
constexpr size_t kLineChunk = 4096;

const char kLengthField[] = "Content-Length:";
const int kLengthFieldSize = sizeof kLengthField - 1;

}  // namespace

bool socket_connect(wxSocketClient& s, const char* host, int port) {
    return ConnectSocket(s, host ? host : "", static_cast<unsigned short>(port)) == ConnectOutcome::kConnected;
}

// One write: what the system does not take at once stays unsent, and the
// exchange fails rather than wait up to the socket's time-out once more.
bool socket_write(wxSocketClient& s, const char* data, int length) {
    if (length < 0) return false;
    s.Write(data, static_cast<wxUint32>(length));
    return s.LastCount() == static_cast<wxUint32>(length);
}

bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds) {
    const std::time_t start = std::time(nullptr);
    int stored = 0;
    while (stored < count) {
        // One-second clock, read once per pass: a byte that arrives while the clock
        // still shows `seconds` elapsed is taken.
        if (seconds > 0 && std::time(nullptr) - start > seconds) return false;
        const int taken = TakePending(s, buffer + stored, count - stored, false);
        if (taken == 0 && !WaitForByte(s)) return false;
        stored += taken;
    }
    return true;
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, std::chrono::seconds byteWait, size_t maxBytes) {
    line.clear();
    const long long byteSeconds = byteWait.count();
    // Every byte has its own budget, so the clock restarts whenever bytes arrive.
    std::time_t start = std::time(nullptr);
    for (;;) {
        const size_t room = line.size() < maxBytes ? std::min(maxBytes - line.size(), kLineChunk) : 0;
        if (room == 0) return false;
        if (byteSeconds > 0 && std::time(nullptr) - start > byteSeconds) return false;
        const size_t old = line.size();
        line.resize(old + room);
        const int taken = TakePending(s, &line[old], static_cast<int>(room), true);
        line.resize(old + static_cast<size_t>(taken));
        if (taken == 0) {
            if (!WaitForByte(s)) return false;
            continue;
        }
        if (line.back() == '\n') return true;
        start = std::time(nullptr);
    }
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, std::chrono::seconds byteWait, size_t maxBytes) {
    CStdStr<char> line;
    for (;;) {
        if (header.size() >= maxBytes) return false;
        if (!socket_read_line(s, line, byteWait, maxBytes - header.size())) return false;
        header += line;
        if (line == "\r\n") return true;
    }
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line) {
    return socket_read_line(s, line, kZQWSBudgets.headByteWait, kZQWSBudgets.maxHeadBytes);
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header) {
    return socket_read_header(s, header, kZQWSBudgets.headByteWait, kZQWSBudgets.maxHeadBytes);
}

std::optional<int> ZQWSContentLength(const std::string& header, size_t maxBytes) {
    const CStdStr<char> text(header);
    const int position = text.Find(kLengthField);
    // The status line comes first, so a field at position 0 is no proper reply.
    if (position <= 0 || position + kLengthFieldSize >= text.GetLength()) return std::nullopt;
    // As atoi reads it: up to the first zero byte at the most.
    const char* value = header.c_str() + position + kLengthFieldSize;
    const long long length = base::ReadSignedDecimal(value, value + std::strlen(value));
    if (length <= 0 || static_cast<unsigned long long>(length) > maxBytes || length > INT_MAX) return std::nullopt;
    return static_cast<int>(length);
}

std::optional<std::string> ZQWSExchange(const std::string& host, int port, const std::string& request,
                                        const ZQWSBudgets& budgets) {
    wxSocketClient s(wxSOCKET_NONE);
    s.SetTimeout(static_cast<long>(budgets.connectTimeout.count()));
    if (!socket_connect(s, host.c_str(), port)) return std::nullopt;
    SocketCloser closer(s);

    if (!socket_write(s, request.data(), static_cast<int>(request.size()))) return std::nullopt;
    CStdStr<char> header;
    if (!socket_read_header(s, header, budgets.headByteWait, budgets.maxHeadBytes)) return std::nullopt;
    const std::optional<int> length = ZQWSContentLength(header, budgets.maxDeclaredBodyBytes);
    if (!length) return std::nullopt;

    std::vector<char> buffer(static_cast<size_t>(*length) + 1, '\0');
    if (!socket_read(s, buffer.data(), *length, static_cast<int>(budgets.bodyTime.count()))) return std::nullopt;
    return std::string(buffer.data());
}
