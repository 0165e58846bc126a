// A one-connection TCP server on port 80 of a loopback address, written for a
// test so that it can answer in ways no well-behaved server would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

class RawServer {
public:
    // Runs `handler` on the first accepted connection, on a thread of its own.
    RawServer(const char* address, std::function<void(int connection)> handler) : m_handler(std::move(handler)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(80);
        ::inet_pton(AF_INET, address, &where.sin_addr);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(m_listener, 4) != 0) {
            ::close(m_listener);
            throw std::runtime_error(std::string("cannot listen on port 80 of ") + address);
        }
        m_thread = std::thread([this] { Serve(); });
    }

    // Unblocks the handler should it still wait, then joins it.
    ~RawServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        const int connection = m_connection.load();
        if (connection >= 0) ::shutdown(connection, SHUT_RDWR);
        m_thread.join();
        if (connection >= 0) ::close(connection);
        ::close(m_listener);
    }

    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // The request line and headers, up to the blank line (or what came before
    // the client stopped sending or `seconds` passed).
    static std::string ReadHead(int connection, int seconds = 10) {
        std::string head;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (head.find("\r\n\r\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{connection, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[1024];
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            head.append(buffer, static_cast<size_t>(count));
        }
        return head;
    }

    static bool SendAll(int connection, const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return false;
            sent += static_cast<size_t>(count);
        }
        return true;
    }

    // True once the client has closed its end, false after `seconds` without that.
    static bool WaitForClientClose(int connection, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{connection, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count == 0) return true;
            if (count < 0) return false;
        }
    }

private:
    void Serve() {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0) return;
        // Small sends leave as they are sent, so a test controls how a reply is split.
        const int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connection = connection;
        m_handler(connection);
        // The client sees the end of the reply now; the descriptor stays
        // open until the destructor, which may still shut it down.
        ::shutdown(connection, SHUT_RDWR);
    }

    std::function<void(int)> m_handler;
    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    std::thread m_thread;
};
