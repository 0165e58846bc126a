// A TCP server written for a test: it listens on a loopback address (any free
// port, or port 80 inside a private network namespace) on a thread of the test
// and hands each accepted connection to the test's handler, which plays one
// server behaviour, well or badly. The same on Linux and on Windows.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/os.h"

namespace rig {

// Owns one socket.
class Fd {
public:
    explicit Fd(SocketHandle socket = kNoSocket) : m_socket(socket) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_socket(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_socket = other.Release();
        }
        return *this;
    }
    SocketHandle Get() const { return m_socket; }
    SocketHandle Release() {
        const SocketHandle socket = m_socket;
        m_socket = kNoSocket;
        return socket;
    }
    void Reset() {
        if (m_socket != kNoSocket) CloseSocket(m_socket);
        m_socket = kNoSocket;
    }

private:
    SocketHandle m_socket;
};

// A bound IPv4 TCP socket; listening unless `listen` is false (then connecting
// to it is refused while the port stays taken). Throws when it cannot be made.
Fd BindTcp(const char* address, int port, bool listen = true);

inline int PortOf(SocketHandle socket) { return SocketPort(socket); }

// A listener that neither accepts nor refuses: its queue of connections not
// yet accepted is full, so the system drops a new connection's first packet
// and the client's connect waits, as for a host that has gone silent. Throws
// when it cannot be made.
class SilentListener {
public:
    explicit SilentListener(const char* address = "127.0.0.1", int port = 0);
    int Port() const { return PortOf(m_listener.Get()); }

private:
    Fd m_listener;
    std::vector<Fd> m_queued;  // the connections that fill the queue
};

class LoopbackServer;

// One accepted connection, as the handler sees it.
class Connection {
public:
    Connection(SocketHandle socket, LoopbackServer& server) : m_socket(socket), m_server(server) {}

    // Reads one HTTP request: the head through its empty line, then the body
    // its "Content-Length:" declares (none for a GET). Whatever arrived is
    // kept, complete or not.
    std::string ReadRequest();

    // Receives up to `size` bytes, waiting for the first unless the server
    // stops; the count, 0 once the peer has closed, negative on failure.
    long Receive(char* buffer, std::size_t size);

    // Sends all of `data`; false once the peer is gone.
    bool Send(const std::string& data);

    // Blocks until the peer closes or resets its end (true), or the server
    // stops or `timeout` passes first (false); adds what it read to `*received`.
    bool WaitForPeerClose(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                          size_t* received = nullptr);

    // Sleeps for `duration` unless the server stops first (then false).
    bool Pause(std::chrono::milliseconds duration);

    // The connection's close, once the handler returns, sends a reset.
    void ResetOnClose() { rig::ResetOnClose(m_socket); }

private:
    SocketHandle m_socket;
    LoopbackServer& m_server;
};

class LoopbackServer {
public:
    using Handler = std::function<void(Connection&)>;

    // Listens on `address`:`port` (0 = any free port) and serves until destroyed.
    explicit LoopbackServer(Handler handler, const char* address = "127.0.0.1", int port = 0);

    // A handler blocked in a send to a client that reads no more is released
    // by shutting its connection down; one that waits is released by the stop.
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return PortOf(m_listener.Get()); }
    int Connections() const { return m_connections; }

    // The request bytes of the most recent connection that read one.
    std::string LastRequest();

    // Waits until the handler has finished with `count` connections; false when
    // that has not happened within `timeout`.
    bool WaitForHandled(int count, std::chrono::milliseconds timeout);

    // Waits until `socket` is readable or the server stops; false when stopping
    // or after `timeoutMs` (-1: no limit).
    bool WaitReadable(SocketHandle socket, int timeoutMs = -1);

    // True when the server is told to stop within `duration`.
    bool StopWithin(std::chrono::milliseconds duration);

    void RecordRequest(const std::string& request);

private:
    void Serve();

    Fd m_listener;
    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_changed;  // a connection handled, or the stop
    bool m_stopping = false;
    int m_handled = 0;
    SocketHandle m_current = kNoSocket;  // the connection in the handler's hands
    std::atomic<int> m_connections{0};
    std::string m_lastRequest;
    std::thread m_thread;
};

// An HTTP reply with the given header fields and body; `fields` holds whole lines.
inline std::string HttpReply(const std::string& fields, const std::string& body,
                             const std::string& statusLine = "HTTP/1.1 200 OK\r\n") {
    return statusLine + fields + "\r\n" + body;
}

inline std::string LengthField(std::size_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; }

}  // namespace rig
