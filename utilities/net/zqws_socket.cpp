// The web service's exchange, whole: connect, one write, the head line by line
// with a budget for each byte, the declared length, and the body against one
// budget, all on the run-time library's one-second clock.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include <wx/socket.h>

#include "base/encoding.h"
#include "utilities/net/wire.h"
#include "utilities/net/zqws.h"

namespace {

using Clock = std::chrono::steady_clock;

// Largest piece of a header line taken in one pass.
constexpr size_t kLineChunk = 4096;

const char kLengthField[] = "Content-Length:";
const int kLengthFieldSize = sizeof kLengthField - 1;

// How a read of the head ended.
enum class HeadRead { kRead, kTimedOut, kTooLong, kEnded };

// How far a read of a fixed number of bytes came.
struct CountedRead {
    bool complete;
    int stored;
};

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

CountedRead ReadCounting(wxSocketClient& s, char* buffer, int count, int seconds) {
    const std::time_t start = std::time(nullptr);
    int stored = 0;
    while (stored < count) {
        // One-second clock, read once per pass: a byte that arrives while the clock
        // still shows `seconds` elapsed is taken.
        if (seconds > 0 && std::time(nullptr) - start > seconds) return {false, stored};
        const int taken = TakePending(s, buffer + stored, count - stored, false);
        if (taken == 0 && !WaitForByte(s)) return {false, stored};
        stored += taken;
    }
    return {true, stored};
}

HeadRead ReadLine(wxSocketClient& s, CStdStr<char>& line, std::chrono::seconds byteWait, size_t maxBytes) {
    line.clear();
    const long long byteSeconds = byteWait.count();
    // Every byte has its own budget, so the clock restarts whenever bytes arrive.
    std::time_t start = std::time(nullptr);
    for (;;) {
        const size_t room = line.size() < maxBytes ? std::min(maxBytes - line.size(), kLineChunk) : 0;
        if (room == 0) return HeadRead::kTooLong;
        if (byteSeconds > 0 && std::time(nullptr) - start > byteSeconds) return HeadRead::kTimedOut;
        const size_t old = line.size();
        line.resize(old + room);
        const int taken = TakePending(s, &line[old], static_cast<int>(room), true);
        line.resize(old + static_cast<size_t>(taken));
        if (taken == 0) {
            if (!WaitForByte(s)) return HeadRead::kEnded;
            continue;
        }
        if (line.back() == '\n') return HeadRead::kRead;
        start = std::time(nullptr);
    }
}

// How a read of the header ended, and how much of it came.
struct HeaderRead {
    HeadRead outcome;
    size_t received;
};

HeaderRead ReadHeader(wxSocketClient& s, CStdStr<char>& header, std::chrono::seconds byteWait, size_t maxBytes) {
    CStdStr<char> line;
    for (;;) {
        if (header.size() >= maxBytes) return {HeadRead::kTooLong, header.size()};
        const HeadRead read = ReadLine(s, line, byteWait, maxBytes - header.size());
        if (read != HeadRead::kRead) return {read, header.size() + line.size()};
        header += line;
        if (line == "\r\n") return {HeadRead::kRead, header.size()};
    }
}

ZQWSExchangeOutcome HeadFailure(HeadRead read) {
    switch (read) {
        case HeadRead::kTimedOut:
            return ZQWSExchangeOutcome::kHeadTimedOut;
        case HeadRead::kTooLong:
            return ZQWSExchangeOutcome::kHeadTooLong;
        case HeadRead::kRead:
        case HeadRead::kEnded:
            break;
    }
    return ZQWSExchangeOutcome::kHeadEnded;
}

}  // namespace

bool socket_connect(wxSocketClient& s, const char* host, int port) {
    return ConnectSocket(s, host ? host : "", static_cast<unsigned short>(port)).outcome == ConnectOutcome::kConnected;
}

// One write: what the system does not take at once stays unsent, and the
// exchange fails rather than wait up to the socket's time-out once more.
bool socket_write(wxSocketClient& s, const char* data, int length) {
    if (length < 0) return false;
    s.Write(data, static_cast<wxUint32>(length));
    return s.LastCount() == static_cast<wxUint32>(length);
}

bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds) {
    return ReadCounting(s, buffer, count, seconds).complete;
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, std::chrono::seconds byteWait, size_t maxBytes) {
    return ReadLine(s, line, byteWait, maxBytes) == HeadRead::kRead;
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, std::chrono::seconds byteWait, size_t maxBytes) {
    return ReadHeader(s, header, byteWait, maxBytes).outcome == HeadRead::kRead;
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line) {
    return socket_read_line(s, line, kZQWSBudgets.headByteWait, kZQWSBudgets.maxHeadBytes);
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header) {
    return socket_read_header(s, header, kZQWSBudgets.headByteWait, kZQWSBudgets.maxHeadBytes);
}

ZQWSLength ZQWSReadContentLength(const std::string& header, size_t maxBytes) {
    const CStdStr<char> text(header);
    const int position = text.Find(kLengthField);
    if (position < 0) return {ZQWSLengthOutcome::kMissing};
    // The status line comes first, so a field at position 0 is no proper reply.
    if (position == 0) return {ZQWSLengthOutcome::kAtStart};
    if (position + kLengthFieldSize >= text.GetLength()) return {ZQWSLengthOutcome::kNotPositive};
    // As atoi reads it: up to the first zero byte at the most.
    const char* value = header.c_str() + position + kLengthFieldSize;
    const long long length = base::ReadSignedDecimal(value, value + std::strlen(value));
    if (length <= 0) return {ZQWSLengthOutcome::kNotPositive, length};
    if (static_cast<unsigned long long>(length) > maxBytes || length > INT_MAX)
        return {ZQWSLengthOutcome::kTooLarge, length};
    return {ZQWSLengthOutcome::kUsable, length};
}

std::optional<int> ZQWSContentLength(const std::string& header, size_t maxBytes) {
    const ZQWSLength length = ZQWSReadContentLength(header, maxBytes);
    if (length.outcome != ZQWSLengthOutcome::kUsable) return std::nullopt;
    return static_cast<int>(length.value);
}

std::optional<std::string> ZQWSExchange(const std::string& host, int port, const std::string& request,
                                        const ZQWSBudgets& budgets) {
    ZQWSExchangeResult result = ZQWSTracedExchange(host, port, request, budgets);
    if (result.outcome != ZQWSExchangeOutcome::kReplied) return std::nullopt;
    return std::move(result.body);
}

ZQWSExchangeResult ZQWSTracedExchange(const std::string& host, int port, const std::string& request,
                                      const ZQWSBudgets& budgets) {
    ZQWSExchangeResult result{ZQWSExchangeOutcome::kReplied, {}, {}};
    ZQWSTrace& trace = result.trace;
    const auto fail = [&result](ZQWSExchangeOutcome outcome) {
        result.outcome = outcome;
        return std::move(result);
    };
    trace.requestBytes = request.size();
    wxSocketClient s(wxSOCKET_NONE);
    s.SetTimeout(static_cast<long>(budgets.connectTimeout.count()));
    const Clock::time_point connectStart = Clock::now();
    const SocketConnect connect = ConnectSocket(s, host.c_str(), static_cast<unsigned short>(port));
    trace.connectTime = Since(connectStart);
    trace.peer = connect.peer;
    switch (connect.outcome) {
        case ConnectOutcome::kHostNotFound:
            return fail(ZQWSExchangeOutcome::kHostNotFound);
        case ConnectOutcome::kFailed:
            return fail(ZQWSExchangeOutcome::kConnectFailed);
        case ConnectOutcome::kTimedOut:
            return fail(ZQWSExchangeOutcome::kConnectTimedOut);
        case ConnectOutcome::kConnected:
            break;
    }
    SocketCloser closer(s);

    if (!socket_write(s, request.data(), static_cast<int>(request.size())))
        return fail(ZQWSExchangeOutcome::kWriteFailed);
    CStdStr<char> header;
    const Clock::time_point headStart = Clock::now();
    const HeaderRead head = ReadHeader(s, header, budgets.headByteWait, budgets.maxHeadBytes);
    trace.headTime = Since(headStart);
    trace.headBytes = head.received;
    trace.statusLine = header.substr(0, header.find_first_of("\r\n"));
    if (head.outcome != HeadRead::kRead) return fail(HeadFailure(head.outcome));
    trace.length = ZQWSReadContentLength(header, budgets.maxDeclaredBodyBytes);
    if (trace.length.outcome != ZQWSLengthOutcome::kUsable) return fail(ZQWSExchangeOutcome::kNoLength);

    const int length = static_cast<int>(trace.length.value);
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const Clock::time_point bodyStart = Clock::now();
    const CountedRead body = ReadCounting(s, buffer.data(), length, static_cast<int>(budgets.bodyTime.count()));
    trace.bodyTime = Since(bodyStart);
    trace.bodyBytes = static_cast<size_t>(body.stored);
    if (!body.complete) return fail(ZQWSExchangeOutcome::kBodyTimedOut);
    result.body = std::string(buffer.data());
    return result;
}
