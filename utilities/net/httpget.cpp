// The update-info GET, whole: connect, the request, the head as it arrives,
// its length and the body, every wait bounded by the socket's time-out.
#include "utilities/net/httpget.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <wx/socket.h>
#include <wx/version.h>

#include "base/encoding.h"
#include "platform/waiting.h"
#include "utilities/net/wire.h"
#include "utilities/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// The CR LF that ends the last header line, then the CR LF of the empty line. ReadHttpHead keeps
// the first pair in the head and drops the second.
const char kHeadEnd[] = "\r\n\r\n";

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// One wait for more of the reply, timed for the trace.
ReadSomeOutcome TimedReadSome(wxSocketClient& socket, std::string& into, size_t most,
                              std::chrono::milliseconds& longestWait) {
    const Clock::time_point start = Clock::now();
    const ReadSomeOutcome outcome = ReadSome(socket, into, most);
    // The wait that ended a read counts too, so a time-out shows up in the trace.
    longestWait = std::max(longestWait, Since(start));
    return outcome;
}

// The body stays empty, and the kWhole here only fills the field: it says nothing about a body
// that was not delivered.
HttpGetReply Failed(HttpGetOutcome outcome, HttpGetFailure failure, HttpGetTrace trace) {
    trace.failure = failure;
    return {outcome, {}, HttpBodyEnd::kWhole, std::move(trace)};
}

// Reads the body: `length` bytes when it is known, else to the end of the stream.
HttpGetReply ReadBody(wxSocketClient& socket, size_t maxBodyBytes, std::string bodyStart, HttpGetTrace trace) {
    const std::optional<long long> length = trace.contentLength;
    if (length && *length > static_cast<long long>(maxBodyBytes))
        return Failed(HttpGetOutcome::kBodyTooLong, HttpGetFailure::kBodyAnnouncedTooLong, std::move(trace));
    const Clock::time_point start = Clock::now();
    // Without a length, one byte past the cap is asked for, to tell a body that just fits from one
    // that is too long. With a cap of 1000, 1001 bytes are wanted: a close after 1000 passes, the
    // 1001st fails.
    const size_t wanted = length ? static_cast<size_t>(*length) : maxBodyBytes + 1;
    std::string body = std::move(bodyStart);
    ReadSomeOutcome stop = ReadSomeOutcome::kRead;
    // The bytes that came with the head may already be enough, as with a length of 0; then nothing
    // is waited for and `stop` stays kRead.
    while (body.size() < wanted &&
           (stop = TimedReadSome(socket, body, wanted - body.size(), trace.longestWait)) == ReadSomeOutcome::kRead) {
    }
    trace.bodyTime = Since(start);
    // Counted before the cut below, so the trace shows surplus bytes as well.
    trace.bodyBytes = body.size();
    trace.bodyStop = stop;
    // A run that was ended while the body came in fetched nothing.
    if (platform::RunEnded()) return Failed(HttpGetOutcome::kFailed, HttpGetFailure::kRunEnded, std::move(trace));
    // More than the announced length can have come along with the head: of 14 bytes with a length
    // of 10, the last 4 are dropped.
    if (body.size() > wanted) body.resize(wanted);
    // Reached only without a length, since an announced length above the cap has already returned.
    if (body.size() > maxBodyBytes)
        return Failed(HttpGetOutcome::kBodyTooLong, HttpGetFailure::kBodySentTooLong, std::move(trace));
    // Without a length the body ends where the server closes the connection;
    // a wait that timed out or failed cut it off.
    const bool whole = length ? body.size() == wanted : socket.IsClosed();
    return {HttpGetOutcome::kReplied, std::move(body), whole ? HttpBodyEnd::kWhole : HttpBodyEnd::kBrokeOff,
            std::move(trace)};
}

// The order matters: a head that is too long was not stopped by a read, so `stop` says nothing
// then, and an ended run is named ahead of whatever the last read reported.
HttpGetFailure HeadFailure(const HttpHeadRead& read) {
    if (read.outcome == HttpHeadOutcome::kTooLong) return HttpGetFailure::kHeadTooLong;
    if (platform::RunEnded()) return HttpGetFailure::kRunEnded;
    switch (read.stop) {
        case ReadSomeOutcome::kClosed:
            return HttpGetFailure::kHeadClosed;
        case ReadSomeOutcome::kTimedOut:
            return HttpGetFailure::kHeadTimedOut;
        case ReadSomeOutcome::kRead:
        case ReadSomeOutcome::kFailed:
            break;
    }
    return HttpGetFailure::kHeadFailed;
}

}  // namespace

// HTTP/1.0 keeps the reply simple for ReadBody: no chunked coding, and a body without a length
// ends at the close. If `extraHeaders` lacked its last CR LF, the final one here would only end
// that line and the server would go on waiting for the blank line.
std::string MakeHttpGetRequest(const std::string& host, const std::string& target, const std::string& extraHeaders) {
    // The toolkit's own agent name, from the compile-time constant: asking the
    // library at run time starts external programs to describe the system.
    const std::string userAgent = LibcFromWide(wxVERSION_STRING);
    return "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + userAgent + "\r\n" + extraHeaders +
           "\r\n";
}

// In "HTTP/1.0 200 OK" the first space is at 8 and the status starts at 9 with '2'. A line with no
// second token leaves `gap` or `status` at npos and is refused. A 302 passes, and its own body is
// read.
bool IsHttpSuccessStatus(const std::string& statusLine) {
    if (statusLine.find("HTTP/") == std::string::npos) return false;
    const size_t first = statusLine.find_first_not_of(' ');
    const size_t gap = statusLine.find(' ', first);
    const size_t status = statusLine.find_first_not_of(' ', gap);
    if (status == std::string::npos) return false;
    return statusLine[status] >= '1' && statusLine[status] <= '3';
}

HttpHeadRead ReadHttpHead(wxSocketClient& socket, size_t maxBytes) {
    HttpHeadRead read{HttpHeadOutcome::kRead, {}};
    std::string received;
    size_t end;
    size_t searched = 0;  // where the blank line could begin at the earliest
    while ((end = received.find(kHeadEnd, searched)) == std::string::npos) {
        // Tested after the search, so a head whose blank line ends exactly at the cap is still
        // accepted, and the read below is never asked for zero bytes.
        if (received.size() >= maxBytes) {
            read.outcome = HttpHeadOutcome::kTooLong;
            return read;
        }
        // The blank line can be split between two reads, so the last three bytes are searched
        // again: after 100 bytes ending in CR LF CR, the search resumes at 97.
        searched = received.size() < 3 ? 0 : received.size() - 3;
        read.stop = TimedReadSome(socket, received, maxBytes - received.size(), read.longestWait);
        if (read.stop != ReadSomeOutcome::kRead) {
            read.outcome = HttpHeadOutcome::kStopped;
            return read;
        }
    }
    // For "HTTP/1.0 200 OK", a blank line and "abc", `end` is 15: the head is the first 17
    // characters, its CR LF included, and the body starts at 19.
    read.head = HttpHead{received.substr(0, end + 2), received.substr(end + 4)};
    return read;
}

std::optional<long long> ParseHttpContentLength(const std::string& head) {
    static const std::string name = "content-length:";
    // Starting at the first CR LF skips the status line. After the last CR LF the line is empty
    // and the next search ends the loop.
    for (size_t start = head.find("\r\n"); start != std::string::npos; start = head.find("\r\n", start)) {
        start += 2;
        const size_t end = std::min(head.find("\r\n", start), head.size());
        std::string line = head.substr(start, end - start);
        if (line.size() < name.size()) continue;
        std::string lowered = line.substr(0, name.size());
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), base::AsciiLower<char>);
        if (lowered != name) continue;
        const size_t first = line.find_first_not_of(" \t", name.size());
        const size_t last = line.find_last_not_of(" \t");
        // A blank value must leave before `first` is used as an offset.
        if (first == std::string::npos) return std::nullopt;
        const char* digits = line.data() + first;
        const char* const digitsEnd = line.data() + last + 1;
        const long long value = base::ReadDecimalDigits(digits, digitsEnd);
        // Anything left after the digits voids the value: "42" gives 42, "42, 42" nothing, and the
        // body is then read up to the close. The first matching line decides; later ones are not
        // looked at.
        if (digits != digitsEnd) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

HttpGetReply HttpGet(const std::string& host, const std::string& target, const std::string& extraHeaders,
                     const HttpGetBudgets& budgets) {
    HttpGetTrace trace;
    // Not wxSOCKET_BLOCK: with it the toolkit waits past the time-out, until
    // the peer closes. Without it the toolkit dispatches events while it waits
    // only inside a running event loop, and the check runs before there is one.
    wxSocketClient socket(wxSOCKET_NONE);
    socket.SetTimeout(static_cast<long>(budgets.connectTimeout.count()));
    const Clock::time_point connectStart = Clock::now();
    const SocketConnect connect = ConnectSocket(socket, host, 80);
    trace.connectTime = Since(connectStart);
    trace.peer = connect.peer;
    // An unknown host carries kNone because the outcome already tells the reason.
    switch (connect.outcome) {
    case ConnectOutcome::kHostNotFound:
        return Failed(HttpGetOutcome::kHostNotFound, HttpGetFailure::kNone, std::move(trace));
    case ConnectOutcome::kFailed:
        return Failed(HttpGetOutcome::kFailed,
                      platform::RunEnded() ? HttpGetFailure::kRunEnded : HttpGetFailure::kConnectFailed,
                      std::move(trace));
    case ConnectOutcome::kTimedOut:
        return Failed(HttpGetOutcome::kFailed, HttpGetFailure::kConnectTimedOut, std::move(trace));
    case ConnectOutcome::kConnected:
        break;
    }
    // Declared after the socket, so it is destroyed first, on every return from here on. ReadBody
    // has asked IsClosed by then.
    const SocketCloser closer(socket);

    trace.request = MakeHttpGetRequest(host, target, extraHeaders);
    if (!WriteAll(socket, trace.request.data(), trace.request.size()))
        return Failed(HttpGetOutcome::kFailed, HttpGetFailure::kWriteFailed, std::move(trace));
    // The connect's time-out held for the write too; from here each wait for the head has its own.
    socket.SetTimeout(static_cast<long>(budgets.headWaitEach.count()));
    const Clock::time_point headStart = Clock::now();
    HttpHeadRead read = ReadHttpHead(socket, budgets.maxHeadBytes);
    trace.headTime = Since(headStart);
    // ReadBody goes on raising this value, so it ends up covering both head and body.
    trace.longestWait = read.longestWait;
    if (read.outcome != HttpHeadOutcome::kRead)
        return Failed(HttpGetOutcome::kFailed, HeadFailure(read), std::move(trace));
    HttpHead& head = read.head;
    // The stored head lacks the blank line's own CR LF; the 2 adds it back.
    trace.headBytes = head.head.size() + 2;
    trace.statusLine = head.head.substr(0, head.head.find("\r\n"));
    if (!IsHttpSuccessStatus(trace.statusLine)) {
        // The status test gives one answer for two faults; this tells a reply that is not HTTP
        // from a refused status.
        const bool http = trace.statusLine.find("HTTP/") != std::string::npos;
        return Failed(HttpGetOutcome::kFailed, http ? HttpGetFailure::kStatusNotSuccess : HttpGetFailure::kNotHttp,
                      std::move(trace));
    }
    socket.SetTimeout(static_cast<long>(budgets.bodyWaitEach.count()));
    // Must be set before the trace is handed over: ReadBody takes the length from it.
    trace.contentLength = ParseHttpContentLength(head.head);
    return ReadBody(socket, budgets.maxBodyBytes, std::move(head.bodyStart), std::move(trace));
}
