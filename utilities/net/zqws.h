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

// What the exchange may cost (wire.h): the connect and the write wait up to
// the toolkit's own socket time-out of 600 seconds, each byte of the reply
// head up to 120 seconds, the whole body 10 seconds; a head of up to 64 KiB
// and a declared body of up to 1 MiB. The program always uses these; tests
// shorten them.
inline constexpr WireBudgets kZQWSBudgets{std::chrono::seconds(600), std::chrono::seconds(120),
                                          std::chrono::seconds(10), 64 * 1024, 1024 * 1024};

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
std::optional<int> ZQWSContentLength(const std::string& header, size_t maxBytes = kZQWSBudgets.maxBodyBytes);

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
                                        const WireBudgets& budgets = kZQWSBudgets);

class CZQWS {
public:
    // The maker's web service: its compiled-in host, "/zqdb.asmx", port 80.
    CZQWS();
    // Another endpoint, for tests and benchmarks.
    CZQWS(const std::string& host, int port, const WireBudgets& budgets = kZQWSBudgets);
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
    WireBudgets m_budgets;
};
