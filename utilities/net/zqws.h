// CZQWS: a minimal SOAP 1.2 client for the maker's web service, and the socket
// routines that carry its one HTTP exchange.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utilities/mfc/stdstring.h"
#include "utilities/net/replyhead.h"

class wxSocketClient;

// Whole-second time budgets of one exchange. The program always uses these
// defaults; tests shorten them.
struct ZQWSBudgets {
    int headerByteSeconds = 120;  // for each byte of the reply header
    int bodySeconds = 10;         // for the whole body
};

bool socket_connect(wxSocketClient& s, const char* host, int port);
// One write of all `length` bytes: true only when the socket took every one.
bool socket_write(wxSocketClient& s, const char* data, int length);
// Reads exactly `count` bytes; false once the clock shows more than `seconds`
// seconds since the start (no limit when `seconds` <= 0).
bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds);
// The default per-byte budget and the header cap (replyhead.h reads with any).
bool socket_read_line(wxSocketClient& s, CStdStr<char>& line);
bool socket_read_header(wxSocketClient& s, CStdStr<char>& header);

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
                                        const ZQWSBudgets& budgets = ZQWSBudgets());

class CZQWS {
public:
    // The maker's web service: its compiled-in host, "/zqdb.asmx", port 80.
    CZQWS();
    // Another endpoint, for tests and benchmarks.
    CZQWS(const std::string& host, int port, const ZQWSBudgets& budgets = ZQWSBudgets());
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
