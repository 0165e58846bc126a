// CZQWS: a minimal SOAP 1.2 client for the maker's web service, and the socket
// routines that carry its one HTTP exchange (zqws_socket.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utilities/mfc/stdstring.h"
#include "utilities/net/wire.h"

class wxSocketClient;

// What one exchange may cost. The program always spends these; tests shorten them.
struct ZQWSBudgets {
    // The connect and the request's write: the socket's time-out, the toolkit's default.
    std::chrono::seconds connectTimeout{600};
    // How late each byte of the reply's head may be, on the exchange's one-second clock.
    std::chrono::seconds headByteWait{120};
    // The whole body, from the start of its read, on that clock.
    std::chrono::seconds bodyTime{10};
    // The head, read line by line up to its first line that is exactly CR LF.
    size_t maxHeadBytes = 64 * 1024;
    // The largest length the head may declare (its first exact "Content-Length:",
    // read as atoi reads it); the body is read into a buffer of that size.
    size_t maxDeclaredBodyBytes = 1024 * 1024;
};
inline constexpr ZQWSBudgets kZQWSBudgets{};

// The exchange's socket routines (zqws_socket.cpp).
bool socket_connect(wxSocketClient& s, const char* host, int port);
// One write of all `length` bytes: true only when the socket took every one.
bool socket_write(wxSocketClient& s, const char* data, int length);
// Reads exactly `count` bytes; false once the clock shows more than `seconds`
// seconds since the start (no limit when `seconds` <= 0).
bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds);
// A line through its LF, and the header through its first line that is
// exactly CR LF, with the exchange's per-byte budget and head cap.
bool socket_read_line(wxSocketClient& s, CStdStr<char>& line);
bool socket_read_header(wxSocketClient& s, CStdStr<char>& header);
// The same with the per-byte budget and the size cap given: false as soon as
// the line (or the whole header) would grow past `maxBytes`, or a byte is more
// than `byteWait` late.
bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, std::chrono::seconds byteWait, size_t maxBytes);
bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, std::chrono::seconds byteWait, size_t maxBytes);

// The body length a reply header declares: the first exact "Content-Length:"
// anywhere in the head (not at its very start, where the status line belongs),
// read as atoi reads it; nothing when that field is missing, misplaced, not
// positive or above `maxBytes`.
std::optional<int> ZQWSContentLength(const std::string& header, size_t maxBytes = kZQWSBudgets.maxDeclaredBodyBytes);

enum class ZQWSLengthOutcome {
    kUsable,
    kMissing,      // no exact "Content-Length:" in the head
    kAtStart,      // the field stands at the very start of the head
    kNotPositive,  // zero, negative, or no number after it
    kTooLarge,     // above the cap
};

struct ZQWSLength {
    ZQWSLengthOutcome outcome;
    long long value = 0;  // as atoi reads it, where the field was found
};

// ZQWSContentLength, saying why a head declares no usable length.
ZQWSLength ZQWSReadContentLength(const std::string& header, size_t maxBytes);

// Replaces every `placeholder` in `text`, scanning from the start; inserted text
// is never searched again.
void ZQWSReplace(std::string& text, const std::string& placeholder, const std::string& value);

// The complete POST request (header and SOAP 1.2 envelope) for one call.
std::string ZQWSBuildRequest(const std::string& host, const std::string& path, const std::string& xmlNamespace,
                             const std::string& method,
                             const std::vector<std::pair<std::string, std::string>>& params);

// The bytes between the first "<methodResult>" and the first "</methodResult>",
// or the empty text when they do not stand in that order.
CStdStr<char> ZQWSExtractResult(const std::string& body, const std::string& method);
// The same, with nothing when they do not stand in that order.
std::optional<CStdStr<char>> ZQWSFindResult(const std::string& body, const std::string& method);

// Connects, sends `request`, reads the reply header and exactly the declared body,
// and closes. The body up to its first zero byte, or nothing on any failure.
std::optional<std::string> ZQWSExchange(const std::string& host, int port, const std::string& request,
                                        const ZQWSBudgets& budgets = kZQWSBudgets);

enum class ZQWSExchangeOutcome {
    kReplied,          // the declared body was read
    kHostNotFound,
    kConnectFailed,    // refused, an error, or the run was ended
    kConnectTimedOut,  // not connected within connectTimeout
    kWriteFailed,      // the socket did not take the whole request in one write
    kHeadTimedOut,     // a byte of the head came more than headByteWait late (a closed connection sends none)
    kHeadTooLong,      // no line that is exactly CR LF within maxHeadBytes
    kHeadEnded,        // the run was ended while the head came in
    kNoLength,         // the head declares no usable length (ZQWSLength says why)
    kBodyTimedOut,     // the declared bytes did not all come within bodyTime
};

// How an exchange went, as far as it came, for whoever must say why.
struct ZQWSTrace {
    std::string peer;        // where the connect went, "address:port"
    size_t requestBytes = 0;
    std::string statusLine;  // the head's first line without its line end
    size_t headBytes = 0;    // what was read of the head
    ZQWSLength length{ZQWSLengthOutcome::kMissing};
    size_t bodyBytes = 0;    // what arrived of the declared body
    std::chrono::milliseconds connectTime{0};
    std::chrono::milliseconds headTime{0};  // from the request sent to the end of the head
    std::chrono::milliseconds bodyTime{0};
};

struct ZQWSExchangeResult {
    ZQWSExchangeOutcome outcome;
    std::string body;  // with kReplied: the body up to its first zero byte
    ZQWSTrace trace;
};

// ZQWSExchange, with how it went.
ZQWSExchangeResult ZQWSTracedExchange(const std::string& host, int port, const std::string& request,
                                      const ZQWSBudgets& budgets = kZQWSBudgets);

// One call of a web method: the exchange, and the result element of its reply.
struct ZQWSCall {
    ZQWSExchangeResult exchange;
    // With a reply, the text of the method's result element; nothing when its
    // body holds no start tag followed by an end tag.
    std::optional<CStdStr<char>> result;
};

class CZQWS {
public:
    // The maker's web service: its compiled-in host, "/zqdb.asmx", port 80.
    CZQWS();
    // Another endpoint, for tests and benchmarks.
    CZQWS(const std::string& host, int port, const ZQWSBudgets& budgets = kZQWSBudgets);
    virtual ~CZQWS();

    void AddParam(const std::string& name, const std::string& value);
    // The text of the method's result element, or the empty text on any failure.
    CStdStr<char> CallMethod(const std::string& method);
    // CallMethod, with how the exchange went.
    ZQWSCall Call(const std::string& method);

    const std::string& Host() const { return m_host; }
    const std::string& Path() const { return m_path; }
    int Port() const { return m_port; }

private:
    std::vector<std::pair<std::string, std::string>> m_params;
    std::string m_host;
    std::string m_path;
    int m_port;
    std::string m_namespace;
    ZQWSBudgets m_budgets;
};
