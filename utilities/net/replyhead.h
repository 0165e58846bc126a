// How each of the two wire clients reads a reply's head and the body length it
// declares, side by side, since the two are meant to differ:
//
//                   web-service exchange               update-info GET
//   head reader     socket_read_header: line by line,  ReadHttpHead: what arrives, up to
//                   up to the first line that is       the first CR LF CR LF; each wait
//                   exactly CR LF; every byte has      bounded by the socket's time-out
//                   its own budget
//   head cap        kZQWSMaxHeaderBytes                kHttpMaxHeadBytes
//   length field    the first exact "Content-Length:"  a header line (never the status
//                   anywhere in the head, status line  line) whose name is
//                   included (though not at its very   "Content-Length:" in any letter
//                   start), read as atoi reads it      case; its value digits only
//   length cap      1 to kZQWSMaxContentLength         none here: the caller caps the body
#pragma once

#include <optional>
#include <string>

#include "utilities/mfc/stdstring.h"

class wxSocketClient;

constexpr int kZQWSMaxHeaderBytes = 64 * 1024;
constexpr int kZQWSMaxContentLength = 1024 * 1024;
constexpr size_t kHttpMaxHeadBytes = 64 * 1024;

// The web-service exchange's readers with the per-byte budget and the size cap
// given: false as soon as the line (or the whole header) would grow past
// `maxBytes`, or a byte is more than `byteSeconds` late.
bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, int byteSeconds, int maxBytes);
bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, int byteSeconds, int maxBytes);

// The body length a web-service reply header declares, or nothing when that
// field is missing, misplaced, not positive or above the cap.
std::optional<int> ZQWSContentLength(const std::string& header);

// A GET's reply head (the status line and the header lines, each with its CR LF)
// and the bytes that came after it, the start of the body.
struct HttpHead {
    std::string head;
    std::string bodyStart;
};

// Nothing when the stream ends, a wait times out or the head would grow past
// kHttpMaxHeadBytes before the blank line.
std::optional<HttpHead> ReadHttpHead(wxSocketClient& socket);

// The Content-Length of a GET's reply head (status line and header lines, CR LF
// separated), or nothing when there is none or it is not a plain decimal number.
std::optional<long long> ParseHttpContentLength(const std::string& head);
