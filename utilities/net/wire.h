// The socket plumbing under the program's two wire clients, the web-service
// exchange and the update-info GET: one way to connect, to send and to close,
// and the two ways they take bytes in (polling what is pending, or waiting).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <wx/socket.h>

// What an exchange may cost is each client's own: ZQWSBudgets (zqws.h) and
// HttpGetBudgets (httpget.h), named for what they bound.

enum class ConnectOutcome {
    kConnected,
    kHostNotFound,
    kFailed,    // refused, an error, or the run was ended
    kTimedOut,  // not established within the socket's time-out
};

struct SocketConnect {
    ConnectOutcome outcome;
    // Where the name led, "address:port"; empty when it did not resolve.
    std::string peer;
};

// Connects to `host` (narrow text) on `port`, waiting up to the socket's
// time-out. A name that does not resolve fails before any connect: the toolkit
// would leave the address at 0.0.0.0, which this system connects to itself.
// The name is looked up by the system's resolver, which serves no window
// while it waits: only the connect itself does.
SocketConnect ConnectSocket(wxSocketClient& socket, const std::string& host, unsigned short port);

// Sends all `length` bytes, writing again after a partial write (the GET: the
// toolkit's client writes its whole request); false as soon as the socket takes none.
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

// Every wait below serves the program's windows between slices of at most
// 20 ms, and fails at once once the run has been ended (platform/waiting.h).

// Polling, for reads that keep their own clock (the web-service exchange).
//
// Waits until a byte may be pending, at most one polling pause (100 ms); false
// only when the run has been ended, and the read must give up.
bool WaitForByte(wxSocketClient& socket);
// Takes the bytes already pending, at most `count` and, with `throughLineEnd`,
// none past the first LF; returns how many were stored (0 when none was pending).
int TakePending(wxSocketClient& socket, char* buffer, int count, bool throughLineEnd);

// Waiting, for reads bounded by the socket's own time-out (the GET).
//
enum class ReadSomeOutcome {
    kRead,      // at least one byte was appended
    kClosed,    // the peer closed the connection: the end of the stream
    kTimedOut,  // the wait brought nothing within the socket's time-out
    kFailed,    // an error, or the run was ended
};

// Appends what arrives within one wait, at most `most` bytes. Only kRead
// appends anything, so no caller can loop without waiting.
ReadSomeOutcome ReadSome(wxSocketClient& socket, std::string& into, size_t most);
