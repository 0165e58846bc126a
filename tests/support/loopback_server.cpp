/*
 * Plays a test's TCP server on one thread: Serve waits for a connection, accepts it, runs the
 * handler on it and closes it before it looks for the next, so connections are handled one at a
 * time. A handler's waits go through the server, which ends them once the destructor has set
 * m_stopping. m_mutex guards the state shared with the test's thread, and m_changed wakes those
 * waiting for the stop or for a handled connection.
 */
#include "tests/support/loopback_server.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace rig {

namespace {

// The longest a wait on a socket goes without looking whether the server stops.
constexpr int kStopCheckMs = 50;

}  // namespace

Fd BindTcp(const char* address, int port, bool listen) {
    Fd socket(BindTcpSocket(address, port, listen));
    if (socket.Get() == kNoSocket)
        throw std::runtime_error("cannot bind " + std::string(address) + ":" + std::to_string(port));
    return socket;
}

// The backlog of 0 asks for the shortest queue, so that few connections fill it.
SilentListener::SilentListener(const char* address, int port) : m_listener(BindTcpSocket(address, port, true, 0)) {
    if (m_listener.Get() == kNoSocket)
        throw std::runtime_error("cannot bind " + std::string(address) + ":" + std::to_string(port));
    // Connections are made until one is not: the queue is then full. A
    // connection the system completes in a moment would be made in far less.
    const int bound = Port();
    // A connection not made within 500 ms is taken as the sign of a full queue. Those made are
    // kept in m_queued, since closing them could make room again.
    for (int tries = 0; tries < 16; ++tries) {
        Fd connection(ConnectTcpSocket(address, bound, 500));
        if (connection.Get() == kNoSocket) return;
        m_queued.push_back(std::move(connection));
    }
    throw std::runtime_error("the queue of " + std::string(address) + ":" + std::to_string(bound) + " never fills");
}

LoopbackServer::LoopbackServer(Handler handler, const char* address, int port)
    : m_listener(BindTcp(address, port)), m_handler(std::move(handler)) {
    // Started last, because Serve uses the other members at once.
    m_thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Serve clears m_current and closes the socket under this same lock, so the handle shut
        // down here is still open and not yet reused.
        if (m_current != kNoSocket) ShutdownSocket(m_current);
    }
    m_changed.notify_all();
    m_thread.join();
}

std::string LoopbackServer::LastRequest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
}

void LoopbackServer::RecordRequest(const std::string& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastRequest = request;
}

bool LoopbackServer::WaitForHandled(int count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_handled >= count; });
}

bool LoopbackServer::StopWithin(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, duration, [&] { return m_stopping; });
}

bool LoopbackServer::WaitReadable(SocketHandle socket, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return false;
        }
        // With 120 ms left the waits are 50, 50 and about 20 ms; without a limit each is 50 ms, so
        // a stop is noticed about that soon.
        int slice = kStopCheckMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            slice = static_cast<int>(std::min<long long>(left, kStopCheckMs));
        }
        // The rig:: prefix picks the free function; without it the name would mean this member.
        if (rig::WaitReadable(socket, slice)) return true;
    }
}

void LoopbackServer::Serve() {
    while (WaitReadable(m_listener.Get())) {
        Fd client(AcceptConnection(m_listener.Get()));
        if (client.Get() == kNoSocket) continue;
        ++m_connections;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = client.Get();
        }
        Connection connection(client.Get(), *this);
        m_handler(connection);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = kNoSocket;
            // Closed before the count rises, so a test that returns from WaitForHandled knows the
            // server's end is closed.
            client.Reset();
            ++m_handled;
        }
        m_changed.notify_all();
    }
}

std::string Connection::ReadRequest() {
    std::string request;
    size_t expected = std::string::npos;
    char buffer[4096];
    while (expected == std::string::npos || request.size() < expected) {
        // A client that stops sending mid-request is not waited for long.
        if (!m_server.WaitReadable(m_socket, 5000)) break;
        const long n = ReceiveBytes(m_socket, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
        const size_t end = request.find("\r\n\r\n");
        if (expected == std::string::npos && end != std::string::npos) {
            const size_t field = request.find("Content-Length:");
            // The 15 skips "Content-Length:", matched in exactly this case, and a match past the
            // head does not count. With the empty line found at 33 and a length of 5, `expected`
            // is 33 + 4 + 5 = 42.
            const size_t length = field < end ? std::strtoul(request.c_str() + field + 15, nullptr, 10) : 0;
            expected = end + 4 + length;
        }
    }
    m_server.RecordRequest(request);
    return request;
}

long Connection::Receive(char* buffer, std::size_t size) {
    if (!m_server.WaitReadable(m_socket)) return -1;
    return ReceiveBytes(m_socket, buffer, size);
}

bool Connection::Send(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // One send may take only part of the data, so the next starts where it ended.
        const long n = SendBytes(m_socket, data.data() + sent, data.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool Connection::WaitForPeerClose(std::chrono::milliseconds timeout, size_t* received) {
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
        if (!m_server.WaitReadable(m_socket, waitMs)) return false;
        const long n = ReceiveBytes(m_socket, buffer, sizeof buffer);
        // A reset gives a negative count and an orderly close 0; both mean the peer has ended.
        if (n <= 0) return true;
        // Only added to, so the caller sets the starting value.
        if (received) *received += static_cast<size_t>(n);
    }
}

// The wait is on m_changed, so a stop cuts it short, while a handled connection does not.
bool Connection::Pause(std::chrono::milliseconds duration) { return !m_server.StopWithin(duration); }

}  // namespace rig
