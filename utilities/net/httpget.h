// A plain HTTP/1.0 GET on port 80, the exchange of the update check: every
// wait bounded, the reply head and body capped, redirections not followed.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "utilities/net/wire.h"

class wxSocketClient;

enum class HttpGetOutcome {
    kReplied,       // a successful status line (IsHttpSuccessStatus), the headers and the body were read
    kBodyTooLong,   // as kReplied, but more than the cap was announced or sent
    kHostNotFound,  // the host name does not resolve
    kFailed,        // no connection, no readable head, or a status of 4xx and up
};

// How a body that was read came to its end.
enum class HttpBodyEnd {
    kWhole,     // at its declared length or, without one, where the server closed the connection
    kBrokeOff,  // short of its declared length, or at a wait that timed out or failed
};

// Why a GET brought no body to read (kFailed, kBodyTooLong).
enum class HttpGetFailure {
    kNone,
    kConnectFailed,         // refused, or an error
    kConnectTimedOut,       // not connected within the connect's budget
    kWriteFailed,           // the socket took none of the request
    kHeadClosed,            // the server closed the connection before the head's blank line
    kHeadTimedOut,          // a wait for more of the head brought nothing
    kHeadTooLong,           // no blank line within maxHeadBytes
    kHeadFailed,            // an error while the head came in
    kNotHttp,               // the first line holds no "HTTP/"
    kStatusNotSuccess,      // its status does not begin with 1, 2 or 3
    kBodyAnnouncedTooLong,  // a Content-Length above maxBodyBytes
    kBodySentTooLong,       // more than maxBodyBytes sent
    kRunEnded,              // the run was ended while the GET waited
};

// How a GET went, as far as it came, for whoever must say why it ended as it did.
struct HttpGetTrace {
    HttpGetFailure failure = HttpGetFailure::kNone;
    std::string peer;        // where the connect went, "address:port"
    std::string request;     // the request, once connected
    std::string statusLine;  // the reply's first line without its CR LF, once the head was read
    size_t headBytes = 0;    // the head through its blank line
    std::optional<long long> contentLength;  // ParseHttpContentLength of the head
    size_t bodyBytes = 0;    // what arrived of the body before its read ended
    ReadSomeOutcome bodyStop = ReadSomeOutcome::kRead;  // what ended that read; kRead: its length was reached
    std::chrono::milliseconds connectTime{0};
    std::chrono::milliseconds headTime{0};     // from the request sent to the head's blank line
    std::chrono::milliseconds bodyTime{0};
    std::chrono::milliseconds longestWait{0};  // the longest that one wait for the head or the body took
};

struct HttpGetReply {
    HttpGetOutcome outcome;
    // With kReplied, what arrived of the body: a body that breaks off keeps what
    // came. Empty with every other outcome.
    std::string body;
    HttpBodyEnd end = HttpBodyEnd::kWhole;
    HttpGetTrace trace;
};

// What one GET may cost; the caller names every one (the update check's are
// kUpdateInfoBudgets, update/updatefetch.h).
struct HttpGetBudgets {
    // The connect and the request's write: the socket's time-out.
    std::chrono::seconds connectTimeout;
    // Each wait for more of the reply's head: a wait that brings no byte fails the GET.
    std::chrono::seconds headWaitEach;
    // Each wait for more of the body: one that brings no byte ends it, broken off.
    std::chrono::seconds bodyWaitEach;
    // The head, read as it arrives up to its first CR LF CR LF.
    size_t maxHeadBytes;
    // The largest body, announced (a header line whose name is "Content-Length:"
    // in any letter case, its value digits only) or sent.
    size_t maxBodyBytes;
};

// `host` and `target` are ASCII (a parsed URL's escaped parts).
HttpGetReply HttpGet(const std::string& host, const std::string& target, const std::string& extraHeaders,
                     const HttpGetBudgets& budgets);

// The request as sent: request line, Host, the toolkit's User-Agent, then
// `extraHeaders` (complete lines, each ending in CR LF) and the blank line.
std::string MakeHttpGetRequest(const std::string& host, const std::string& target, const std::string& extraHeaders);

// Whether a status line lets the body be read: the line holds "HTTP/" and its
// second token, between spaces (a run of spaces counts as one), begins with 1,
// 2 or 3. The token is read as the toolkit's HTTP client reads it, but a first
// line without "HTTP/" fails the fetch, where that client reports no error and
// takes what follows as the body.
bool IsHttpSuccessStatus(const std::string& statusLine);

// A GET's reply head (the status line and the header lines, each with its CR LF)
// and the bytes that came after it, the start of the body.
struct HttpHead {
    std::string head;
    std::string bodyStart;
};

enum class HttpHeadOutcome {
    kRead,
    kStopped,  // a read brought nothing: its outcome says why
    kTooLong,  // the head would grow past `maxBytes` before the blank line
};

struct HttpHeadRead {
    HttpHeadOutcome outcome;
    HttpHead head;  // with kRead
    ReadSomeOutcome stop = ReadSomeOutcome::kRead;  // with kStopped
    std::chrono::milliseconds longestWait{0};
};

// The head up to its blank line, read as it arrives.
HttpHeadRead ReadHttpHead(wxSocketClient& socket, size_t maxBytes);

// The Content-Length of a GET's reply head (status line and header lines, CR LF
// separated), or nothing when there is none or it is not a plain decimal number.
std::optional<long long> ParseHttpContentLength(const std::string& head);
