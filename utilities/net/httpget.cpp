#include "utilities/net/httpget.h"

#include <algorithm>
#include <cctype>

#include <wx/socket.h>
#include <wx/string.h>
#include <wx/version.h>

#include "utilities/decimal.h"
#include "utilities/net/wire.h"

namespace {

const char kHeadEnd[] = "\r\n\r\n";

// Appends what arrives within one wait, at most `most` bytes. False at the end
// of the stream, after a wait that timed out, or on an error: the socket gives
// no bytes in each case, so no caller can loop without waiting.
bool ReadSome(wxSocketClient& socket, std::string& into, size_t most) {
    char buffer[16 * 1024];
    socket.Read(buffer, static_cast<wxUint32>(std::min(most, sizeof buffer)));
    const size_t count = socket.LastCount();
    into.append(buffer, count);
    return count != 0;
}

// Reads up to the blank line after the headers; `rest` receives the bytes that
// came after it (the start of the body).
bool ReadHead(wxSocketClient& socket, std::string& head, std::string& rest) {
    std::string received;
    size_t end;
    size_t searched = 0;  // where the blank line could begin at the earliest
    while ((end = received.find(kHeadEnd, searched)) == std::string::npos) {
        if (received.size() >= kHttpMaxHeadBytes) return false;
        searched = received.size() < 3 ? 0 : received.size() - 3;
        if (!ReadSome(socket, received, kHttpMaxHeadBytes - received.size())) return false;
    }
    head = received.substr(0, end + 2);
    rest = received.substr(end + 4);
    return true;
}

// Reads the body: `length` bytes when it is known, else to the end of the stream.
void ReadBody(wxSocketClient& socket, long long length, size_t maxBodyBytes, std::string rest,
              HttpGetReply& reply) {
    if (length > static_cast<long long>(maxBodyBytes)) {
        reply.bodyTooLong = true;
        return;
    }
    const size_t wanted = length >= 0 ? static_cast<size_t>(length) : maxBodyBytes + 1;
    std::string& body = reply.body;
    body = std::move(rest);
    while (body.size() < wanted && ReadSome(socket, body, wanted - body.size())) {
    }
    if (body.size() > wanted) body.resize(wanted);
    if (body.size() > maxBodyBytes) {
        body.clear();
        reply.bodyTooLong = true;
    }
}

}  // namespace

std::string MakeHttpGetRequest(const std::string& host, const std::string& target, const std::string& extraHeaders) {
    // The toolkit's own agent name, from the compile-time constant: asking the
    // library at run time starts external programs to describe the system.
    const std::string userAgent = wxString(wxVERSION_STRING).ToStdString();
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

long long ParseHttpContentLength(const std::string& head) {
    static const std::string name = "content-length:";
    for (size_t start = head.find("\r\n"); start != std::string::npos; start = head.find("\r\n", start)) {
        start += 2;
        const size_t end = std::min(head.find("\r\n", start), head.size());
        std::string line = head.substr(start, end - start);
        if (line.size() < name.size()) continue;
        std::string lowered = line.substr(0, name.size());
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lowered != name) continue;
        const size_t first = line.find_first_not_of(" \t", name.size());
        const size_t last = line.find_last_not_of(" \t");
        if (first == std::string::npos) return -1;
        const char* digits = line.data() + first;
        const char* const digitsEnd = line.data() + last + 1;
        const long long value = ReadDecimalDigits(digits, digitsEnd);
        return digits == digitsEnd ? value : -1;
    }
    return -1;
}

HttpGetOutcome HttpGet(const std::string& host, const std::string& target, const std::string& extraHeaders,
                       unsigned timeoutSeconds, size_t maxBodyBytes, HttpGetReply& reply) {
    reply = HttpGetReply();
    // Not wxSOCKET_BLOCK: with it the toolkit waits past the time-out, until
    // the peer closes. Without it the toolkit dispatches events while it waits
    // only inside a running event loop, and the check runs before there is one.
    wxSocketClient socket(wxSOCKET_NONE);
    socket.SetTimeout(static_cast<long>(timeoutSeconds));
    switch (ConnectSocket(socket, host, 80)) {
    case ConnectResult::kHostNotFound:
        return HttpGetOutcome::kHostNotFound;
    case ConnectResult::kFailed:
        return HttpGetOutcome::kFailed;
    case ConnectResult::kConnected:
        break;
    }
    const SocketCloser closer(socket);

    const std::string request = MakeHttpGetRequest(host, target, extraHeaders);
    if (!WriteAll(socket, request.data(), request.size())) return HttpGetOutcome::kFailed;
    std::string head, rest;
    if (!ReadHead(socket, head, rest)) return HttpGetOutcome::kFailed;
    if (!IsHttpSuccessStatus(head.substr(0, head.find("\r\n")))) return HttpGetOutcome::kFailed;
    ReadBody(socket, ParseHttpContentLength(head), maxBodyBytes, std::move(rest), reply);
    return HttpGetOutcome::kReplied;
}
