// A TCP server written for a test: it listens on a loopback address (any free
// port, or port 80 inside a private network namespace) on a thread of the test
// and hands each accepted connection to the test's handler, which plays one
// server behaviour, well or badly, with plain POSIX calls.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace rig {

// Owns one file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A bound IPv4 TCP socket; listening unless `listen` is false (then connecting
// to it is refused while the port stays taken).
inline Fd BindTcp(const char* address, int port, bool listen = true) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) throw std::runtime_error("socket failed");
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1) throw std::runtime_error("bad address");
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind failed: " + std::string(address) + ":" + std::to_string(port));
    if (listen && ::listen(fd.Get(), 16) != 0) throw std::runtime_error("listen failed");
    return fd;
}

inline int PortOf(int fd) {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    return ntohs(addr.sin_port);
}

class LoopbackServer;

// One accepted connection, as the handler sees it.
class Connection {
public:
    Connection(int fd, LoopbackServer& server) : m_fd(fd), m_server(server) {}

    int Fd() const { return m_fd; }

    // Reads one HTTP request: the head through its empty line, then the body
    // its "Content-Length:" declares (none for a GET). Whatever arrived is
    // kept, complete or not.
    std::string ReadRequest();

    // Sends all of `data`; false once the peer is gone.
    bool Send(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Blocks until the peer closes or resets its end (true), or the server
    // stops or `timeout` passes first (false); adds what it read to `*received`.
    bool WaitForPeerClose(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                          size_t* received = nullptr);

    // Sleeps for `duration` unless the server stops first (then false).
    bool Pause(std::chrono::milliseconds duration);

private:
    int m_fd;
    LoopbackServer& m_server;
};

class LoopbackServer {
public:
    using Handler = std::function<void(Connection&)>;

    // Listens on `address`:`port` (0 = any free port) and serves until destroyed.
    explicit LoopbackServer(Handler handler, const char* address = "127.0.0.1", int port = 0)
        : m_listener(BindTcp(address, port)), m_handler(std::move(handler)) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        m_stopRead = Fd(pipeFds[0]);
        m_stopWrite = Fd(pipeFds[1]);
        m_thread = std::thread([this] { Serve(); });
    }

    // A handler blocked in a send to a client that reads no more is released
    // by shutting its connection down; one that waits is released by the stop.
    ~LoopbackServer() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_stopWrite.Get(), &byte, 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_current >= 0) ::shutdown(m_current, SHUT_RDWR);
        }
        m_thread.join();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return PortOf(m_listener.Get()); }
    int Connections() const { return m_connections; }

    // The request bytes of the most recent connection that read one.
    std::string LastRequest() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastRequest;
    }

    // Waits until the handler has finished with `count` connections; false when
    // that has not happened within `timeout`.
    bool WaitForHandled(int count, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_handledChanged.wait_for(lock, timeout, [&] { return m_handled >= count; });
    }

    // Waits until `fd` is readable or the server stops; false when stopping
    // or after `timeoutMs` (-1: no limit).
    bool WaitReadable(int fd, int timeoutMs = -1) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopRead.Get(), POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, timeoutMs);
            if (n < 0 && errno == EINTR) continue;
            if (fds[1].revents != 0) return false;
            return n > 0;
        }
    }

    // True when the server is told to stop within `duration`.
    bool StopWithin(std::chrono::milliseconds duration) {
        pollfd fd = {m_stopRead.Get(), POLLIN, 0};
        int n;
        do n = ::poll(&fd, 1, static_cast<int>(duration.count()));
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    void RecordRequest(const std::string& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRequest = request;
    }

private:
    void Serve() {
        while (WaitReadable(m_listener.Get())) {
            Fd client(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.Get() < 0) continue;
            // Small sends leave as they are sent, so a test controls how a reply is split.
            const int on = 1;
            ::setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ++m_connections;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_current = client.Get();
            }
            Connection connection(client.Get(), *this);
            m_handler(connection);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_current = -1;
                client.Reset();
                ++m_handled;
            }
            m_handledChanged.notify_all();
        }
    }

    Fd m_listener;
    Fd m_stopRead;
    Fd m_stopWrite;
    Handler m_handler;
    std::condition_variable m_handledChanged;
    int m_handled = 0;
    int m_current = -1;  // the connection in the handler's hands, guarded by m_mutex
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::string m_lastRequest;
    std::thread m_thread;
};

inline std::string Connection::ReadRequest() {
    std::string request;
    size_t expected = std::string::npos;
    char buffer[4096];
    while (expected == std::string::npos || request.size() < expected) {
        // A client that stops sending mid-request is not waited for long.
        if (!m_server.WaitReadable(m_fd, 5000)) break;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
        const size_t end = request.find("\r\n\r\n");
        if (expected == std::string::npos && end != std::string::npos) {
            const size_t field = request.find("Content-Length:");
            const size_t length = field < end ? std::strtoul(request.c_str() + field + 15, nullptr, 10) : 0;
            expected = end + 4 + length;
        }
    }
    m_server.RecordRequest(request);
    return request;
}

inline bool Connection::WaitForPeerClose(std::chrono::milliseconds timeout, size_t* received) {
    using Clock = std::chrono::steady_clock;
    const bool limited = timeout.count() >= 0;
    const Clock::time_point deadline = Clock::now() + (limited ? timeout : std::chrono::milliseconds(0));
    char buffer[4096];
    for (;;) {
        int waitMs = -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            waitMs = static_cast<int>(left.count());
        }
        if (!m_server.WaitReadable(m_fd, waitMs)) return false;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        if (received) *received += static_cast<size_t>(n);
    }
}

inline bool Connection::Pause(std::chrono::milliseconds duration) { return !m_server.StopWithin(duration); }

// An HTTP reply with the given header fields and body; `fields` holds whole lines.
inline std::string HttpReply(const std::string& fields, const std::string& body,
                             const std::string& statusLine = "HTTP/1.1 200 OK\r\n") {
    return statusLine + fields + "\r\n" + body;
}

inline std::string LengthField(size_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; }

}  // namespace rig
