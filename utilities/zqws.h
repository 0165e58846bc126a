// CZQWS: a minimal SOAP 1.2 client for the maker's web service, and the socket
// routines that carry its one HTTP exchange.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "utilities/mfc/stdstring.h"

class wxSocketClient;

bool socket_connect(wxSocketClient& s, const char* host, int port);
bool socket_write(wxSocketClient& s, const char* data, int length);
// Reads exactly `count` bytes; false once the clock shows more than `seconds`
// seconds since the start (no limit when `seconds` <= 0).
bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds);
bool socket_read_line(wxSocketClient& s, CStdStr<char>& line);
bool socket_read_header(wxSocketClient& s, CStdStr<char>& header);

class CZQWS {
public:
    CZQWS();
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
};
