// A plain HTTP/1.0 GET on port 80, the exchange of the update check: every
// wait bounded, the reply head and body capped, redirections not followed.
#pragma once

#include <cstddef>
#include <string>

// The reply head (status line, headers and the blank line after them) may not
// be longer than this.
constexpr size_t kHttpMaxHeadBytes = 64 * 1024;

enum class HttpGetOutcome {
    kReplied,       // a successful status line (IsHttpSuccessStatus) and the headers were read
    kHostNotFound,  // the host name does not resolve
    kFailed,        // no connection, no readable head, or a status of 4xx and up
};

struct HttpGetReply {
    // What arrived of the body, up to the cap; a body that breaks off keeps what came.
    std::string body;
    bool bodyTooLong = false;  // more than the cap was announced or sent; `body` is then empty
};

// `host` and `target` are ASCII (a parsed URL's escaped parts). Each network
// wait lasts at most `timeoutSeconds`; the body is read up to `maxBodyBytes`.
HttpGetOutcome HttpGet(const std::string& host, const std::string& target, const std::string& extraHeaders,
                       unsigned timeoutSeconds, size_t maxBodyBytes, HttpGetReply& reply);

// The request as sent: request line, Host, the toolkit's User-Agent, then
// `extraHeaders` (complete lines, each ending in CR LF) and the blank line.
std::string MakeHttpGetRequest(const std::string& host, const std::string& target, const std::string& extraHeaders);

// Whether a status line lets the body be read, decided as the toolkit's HTTP
// client decides it: the line holds "HTTP/" and its second token, between
// spaces (a run of spaces counts as one), begins with 1, 2 or 3.
bool IsHttpSuccessStatus(const std::string& statusLine);

// The Content-Length of a reply head (status line and header lines, CR LF
// separated), or -1 when there is none or it is not a plain decimal number.
long long ParseHttpContentLength(const std::string& head);
