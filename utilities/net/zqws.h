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

// Connects, sends `request`, reads the reply header and exactly the declared body,
// and closes. The body up to its first zero byte, or nothing on any failure.
std::optional<std::string> ZQWSExchange(const std::string& host, int port, const std::string& request,
                                        const ZQWSBudgets& budgets = kZQWSBudgets);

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

private:
    std::vector<std::pair<std::string, std::string>> m_params;
    std::string m_host;
    std::string m_path;
    int m_port;
    std::string m_namespace;
    ZQWSBudgets m_budgets;
};
