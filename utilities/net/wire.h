// What the program's two wire clients, the web-service exchange and the
// update-info GET, share: one way to connect, one way to send, one closer.
// Each reads in its own way.
#pragma once

#include <cstddef>
#include <string>

#include <wx/socket.h>

enum class ConnectResult { kConnected, kHostNotFound, kFailed };

// Connects to `host` (narrow text) on `port`, waiting up to the socket's
// time-out. A name that does not resolve fails before any connect: the toolkit
// would leave the address at 0.0.0.0, which this system connects to itself.
ConnectResult ConnectSocket(wxSocketClient& socket, const std::string& host, unsigned short port);

// Sends all `length` bytes; false as soon as the socket takes none.
bool WriteAll(wxSocketClient& socket, const char* data, size_t length);

// Closes a connected socket on every way out of the scope that connected it.
class SocketCloser {
public:
    explicit SocketCloser(wxSocketBase& socket) : m_socket(socket) {}
    ~SocketCloser() { m_socket.Close(); }
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

private:
    wxSocketBase& m_socket;
};
