// The update-info GET, whole: connect, the request, the head as it arrives,
// its length and the body, every wait bounded by the socket's time-out.
#include "utilities/net/httpget.h"

#include <algorithm>
#include <optional>

#include <wx/socket.h>
#include <wx/version.h>

#include "base/encoding.h"
#include "platform/waiting.h"
#include "utilities/net/wire.h"
#include "utilities/text.h"

namespace {

const char kHeadEnd[] = "\r\n\r\n";

// Reads the body: `length` bytes when it is known, else to the end of the stream.
HttpGetReply ReadBody(wxSocketClient& socket, std::optional<long long> length, size_t maxBodyBytes,
                      std::string bodyStart) {
    if (length && *length > static_cast<long long>(maxBodyBytes)) return {HttpGetOutcome::kBodyTooLong, {}};
    const size_t wanted = length ? static_cast<size_t>(*length) : maxBodyBytes + 1;
    std::string body = std::move(bodyStart);
    while (body.size() < wanted && ReadSome(socket, body, wanted - body.size())) {
    }
    // A run that was ended while the body came in fetched nothing.
    if (platform::RunEnded()) return {HttpGetOutcome::kFailed, {}};
    if (body.size() > wanted) body.resize(wanted);
    if (body.size() > maxBodyBytes) return {HttpGetOutcome::kBodyTooLong, {}};
    // Without a length the body ends where the server closes the connection;
    // a wait that timed out or failed cut it off.
    const bool whole = length ? body.size() == wanted : socket.IsClosed();
    return {HttpGetOutcome::kReplied, std::move(body), whole ? HttpBodyEnd::kWhole : HttpBodyEnd::kBrokeOff};
}

}  // namespace

std::string MakeHttpGetRequest(const std::string& host, const std::string& target, const std::string& extraHeaders) {
    // The toolkit's own agent name, from the compile-time constant: asking the
    // library at run time starts external programs to describe the system.
    const std::string userAgent = LibcFromWide(wxVERSION_STRING);
    return "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + userAgent + "\r\n" + extraHeaders +
           "\r\n";
}

bool IsHttpSuccessStatus(const std::string& statusLine) {
    if (statusLine.find("HTTP/") == std::string::npos) return false;
    const size_t first = statusLine.find_first_not_of(' ');
    const size_t gap = statusLine.find(' ', first);
    const size_t status = statusLine.find_first_not_of(' ', gap);
    if (status == std::string::npos) return false;
    return statusLine[status] >= '1' && statusLine[status] <= '3';
}

std::optional<HttpHead> ReadHttpHead(wxSocketClient& socket, size_t maxBytes) {
    std::string received;
    size_t end;
    size_t searched = 0;  // where the blank line could begin at the earliest
    while ((end = received.find(kHeadEnd, searched)) == std::string::npos) {
        if (received.size() >= maxBytes) return std::nullopt;
        searched = received.size() < 3 ? 0 : received.size() - 3;
        if (!ReadSome(socket, received, maxBytes - received.size())) return std::nullopt;
    }
    return HttpHead{received.substr(0, end + 2), received.substr(end + 4)};
}

std::optional<long long> ParseHttpContentLength(const std::string& head) {
    static const std::string name = "content-length:";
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
        if (first == std::string::npos) return std::nullopt;
        const char* digits = line.data() + first;
        const char* const digitsEnd = line.data() + last + 1;
        const long long value = base::ReadDecimalDigits(digits, digitsEnd);
        if (digits != digitsEnd) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

HttpGetReply HttpGet(const std::string& host, const std::string& target, const std::string& extraHeaders,
                     const HttpGetBudgets& budgets) {
    // Not wxSOCKET_BLOCK: with it the toolkit waits past the time-out, until
    // the peer closes. Without it the toolkit dispatches events while it waits
    // only inside a running event loop, and the check runs before there is one.
    wxSocketClient socket(wxSOCKET_NONE);
    socket.SetTimeout(static_cast<long>(budgets.connectTimeout.count()));
    switch (ConnectSocket(socket, host, 80)) {
    case ConnectOutcome::kHostNotFound:
        return {HttpGetOutcome::kHostNotFound, {}};
    case ConnectOutcome::kFailed:
        return {HttpGetOutcome::kFailed, {}};
    case ConnectOutcome::kConnected:
        break;
    }
    const SocketCloser closer(socket);

    const std::string request = MakeHttpGetRequest(host, target, extraHeaders);
    if (!WriteAll(socket, request.data(), request.size())) return {HttpGetOutcome::kFailed, {}};
    socket.SetTimeout(static_cast<long>(budgets.headWaitEach.count()));
    std::optional<HttpHead> head = ReadHttpHead(socket, budgets.maxHeadBytes);
    if (!head || !IsHttpSuccessStatus(head->head.substr(0, head->head.find("\r\n"))))
        return {HttpGetOutcome::kFailed, {}};
    socket.SetTimeout(static_cast<long>(budgets.bodyWaitEach.count()));
    return ReadBody(socket, ParseHttpContentLength(head->head), budgets.maxBodyBytes, std::move(head->bodyStart));
}
