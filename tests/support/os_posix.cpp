// The rig's services on Linux: POSIX calls, and the X server's own tools for
// the screen and the user's input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/image.h>

#include "tests/support/os.h"
#include "tests/support/screen.h"

namespace rig {

bool RunsOnWindows() { return false; }

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

double ThreadCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    // User and system time together: 1 s 500000 µs and 0 s 250000 µs give 1.75.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Nothing to switch: POSIX streams make no difference between text and binary.
void UseBinaryStandardOutput() {}

bool ClickAndPressKeys(int x, int y) {
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                " click 1 key Escape key Return key a";
    // std::system waits for the shell, so the input has been sent on return. A missing xdotool
    // gives a non-zero status too, and so false.
    return std::system(command.c_str()) == 0;
}


SocketHandle BindTcpSocket(const char* address, int port, bool listen, int backlog) {
    // Close-on-exec keeps the socket out of the programs the rig starts through std::system, which
    // could otherwise hold the port after it is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;
    // A port a test used a moment ago may still wait out its close.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The steps run in order and the first failure closes the socket. inet_pton takes only a
    // numeric IPv4 address, so a host name fails here.
    if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listen && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

SocketHandle ConnectTcpSocket(const char* address, int port, int timeoutMs) {
    // Non-blocking, so that connect returns at once and the poll below can limit the wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return kNoSocket;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    int error = 0;
    socklen_t size = sizeof error;
    pollfd p{fd, POLLOUT, 0};
    // An unfinished connect reports EINPROGRESS, and poll then waits for the outcome. A refused
    // connection also wakes the poll, so only SO_ERROR being 0 tells that it was made.
    const bool made =
        ::inet_pton(AF_INET, address, &addr.sin_addr) == 1 &&
        (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
         (errno == EINPROGRESS && ::poll(&p, 1, timeoutMs) == 1 &&
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0));
    if (!made) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

int SocketPort(SocketHandle socket) {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    // After a bind to port 0 this gives the port the system chose; 0 means the call failed.
    if (::getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&addr), &size) != 0) return 0;
    return ntohs(addr.sin_port);
}

SocketHandle AcceptConnection(SocketHandle listener) {
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return kNoSocket;
    // Turns off Nagle's algorithm, which may hold a small send back until earlier data is
    // acknowledged.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

long SendBytes(SocketHandle socket, const char* data, std::size_t size) {
    ssize_t n;
    // With MSG_NOSIGNAL a peer that is gone gives an error instead of SIGPIPE, which would end the
    // test process. A call interrupted by a signal is made again.
    do n = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long ReceiveBytes(SocketHandle socket, char* buffer, std::size_t size) {
    ssize_t n;
    do n = ::recv(static_cast<int>(socket), buffer, size, 0);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool WaitReadable(SocketHandle socket, int timeoutMs) {
    pollfd fd = {static_cast<int>(socket), POLLIN, 0};
    int n;
    // A hang-up or error is reported without being asked for, so a closed peer counts as readable.
    // An interrupted wait starts again with the full timeout; a negative one has no limit.
    do n = ::poll(&fd, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

void ShutdownSocket(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }

void CloseSocket(SocketHandle socket) { ::close(static_cast<int>(socket)); }

void ResetOnClose(SocketHandle socket) {
    // Linger on with zero seconds: close then drops unsent data and sends a reset.
    const linger abort{1, 0};
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace rig

// From outside the process, the way a user's tool takes it.
wxImage CaptureScreen() {
    SettleDisplay();
    return CaptureScreenAsItIs();
}

wxImage CaptureScreenAsItIs() {
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string path = "/tmp/tessaloom-screen-" + std::to_string(::getpid()) + ".png";
    const std::string command = "/usr/bin/import -window root " + path;
    // A failed capture gives an image whose IsOk is false, which callers can test.
    if (std::system(command.c_str()) != 0) return wxImage();
    // Loading needs wxWidgets' PNG handler to be registered beforehand.
    wxImage image(path, wxBITMAP_TYPE_PNG);
    std::remove(path.c_str());
    return image;
}
