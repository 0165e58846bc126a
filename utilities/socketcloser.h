// Closes a connected socket on every way out of the scope that connected it.
#pragma once

#include <wx/socket.h>

class SocketCloser {
public:
    explicit SocketCloser(wxSocketBase& socket) : m_socket(socket) {}
    ~SocketCloser() { m_socket.Close(); }
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

private:
    wxSocketBase& m_socket;
};
