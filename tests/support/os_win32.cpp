// The rig's services on Windows: the C run-time, Winsock, and the screen and
// the user's input as the system gives them to any program.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <wx/image.h>

#include "tests/support/key_input_win32.h"
#include "tests/support/os.h"
#include "tests/support/screen.h"

namespace rig {

namespace {

// The socket library is started at the rig's first socket, not before: the
// Windows backend's own tests see whether a socket can be made without it.
void StartSocketLibrary() {
    // Sockets may be made from several threads; call_once starts the library once and holds the
    // others until it is ready. Only the calls that make a socket from nothing need this, as the
    // rest are given one.
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    });
}

SOCKET Native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

INPUT Mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

bool RunsOnWindows() { return true; }

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    // The run-time's own call: it changes its copies and the process's block alike.
    ::_putenv_s(name, value ? value->c_str() : "");
}

double ThreadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& time) {
        // A FILETIME counts steps of 100 ns in two 32-bit halves, so 1e7 steps are a second: a low
        // half of 15000000 gives 1.5 s. The high half is widened before the shift, which would
        // otherwise push it out of 32 bits.
        return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

void UseBinaryStandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

bool ClickAndPressKeys(int x, int y) {
    // The mouse events below carry no position and act where the cursor is, so it is moved first.
    if (!::SetCursorPos(x, y)) return false;
    std::vector<INPUT> inputs = {Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)};
    // Each key goes down and up again, so that none stays held after the call.
    for (const WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN), WORD('A')}) {
        inputs.push_back(KeyInput(key, false));
        inputs.push_back(KeyInput(key, true));
    }
    // One call for all 8 events (2 for the mouse, 6 for the keys) keeps other input from coming
    // between them. It returns how many were inserted, and fewer than all counts as failure.
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}


SocketHandle BindTcpSocket(const char* address, int port, bool listen, int backlog) {
    StartSocketLibrary();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    // The first failing step ends the chain, and the socket is closed before returning. The
    // address must be numeric IPv4, since inet_pton looks up no names.
    if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listen && ::listen(s, backlog) != 0)) {
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
}

SocketHandle ConnectTcpSocket(const char* address, int port, int timeoutMs) {
    StartSocketLibrary();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    // A blocking connect would wait as long as the system likes; a non-blocking one leaves the
    // wait to select.
    u_long nonBlocking = 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    // Winsock reports a failed connect in the exception set, not in the writable one. Without this
    // set a refused connection would wait out the whole timeout.
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    // Seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // WSAEWOULDBLOCK means the connect is under way. The socket counts as connected only when
    // select finds it writable; a timeout gives 0, and a refusal marks only the failed set.
    const bool made = ::ioctlsocket(s, FIONBIO, &nonBlocking) == 0 &&
                      ::inet_pton(AF_INET, address, &addr.sin_addr) == 1 &&
                      (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                       (::WSAGetLastError() == WSAEWOULDBLOCK && ::select(0, nullptr, &writable, &failed, &wait) == 1 &&
                        FD_ISSET(s, &writable)));
    if (!made) {
        ::closesocket(s);
        return kNoSocket;
    }
    // Back to blocking, so that later sends and receives on the connection wait as usual.
    nonBlocking = 0;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    return static_cast<SocketHandle>(s);
}

int SocketPort(SocketHandle socket) {
    sockaddr_in addr{};
    int size = sizeof addr;
    if (::getsockname(Native(socket), reinterpret_cast<sockaddr*>(&addr), &size) != 0) return 0;
    return ntohs(addr.sin_port);
}

SocketHandle AcceptConnection(SocketHandle listener) {
    const SOCKET s = ::accept(Native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return kNoSocket;
    // Without this, Nagle's algorithm could join small sends or delay them, and a test could not
    // tell when each one leaves.
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return static_cast<SocketHandle>(s);
}

long SendBytes(SocketHandle socket, const char* data, std::size_t size) {
    // Winsock takes an int length, so `size` must fit in one. Failure is SOCKET_ERROR, -1, which
    // gives the negative result callers expect.
    return ::send(Native(socket), data, static_cast<int>(size), 0);
}

long ReceiveBytes(SocketHandle socket, char* buffer, std::size_t size) {
    return ::recv(Native(socket), buffer, static_cast<int>(size), 0);
}

bool WaitReadable(SocketHandle socket, int timeoutMs) {
    // WSAPoll also counts a hang-up or an error, so a closed connection is readable; a negative
    // timeout waits without limit.
    WSAPOLLFD fd = {Native(socket), POLLRDNORM, 0};
    return ::WSAPoll(&fd, 1, timeoutMs) > 0;
}

void ShutdownSocket(SocketHandle socket) { ::shutdown(Native(socket), SD_BOTH); }

void CloseSocket(SocketHandle socket) { ::closesocket(Native(socket)); }

void ResetOnClose(SocketHandle socket) {
    // Linger on with a zero time makes closesocket drop unsent data and reset the connection.
    const linger abort{1, 0};
    ::setsockopt(Native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

}  // namespace rig

// The screen's pixels as a Windows screenshot tool reads them: from the
// desktop's device context, whatever program drew them.
wxImage CaptureScreen() {
    SettleDisplay();
    return CaptureScreenAsItIs();
}

wxImage CaptureScreenAsItIs() {
    // These metrics give the primary monitor's size, so other monitors are not in the picture.
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    // The former bitmap is kept so that it can be put back after the copy: GetDIBits needs a
    // bitmap that is not selected into a device context.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const bool copied = ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(memory, old);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    // At 4 bytes a pixel each row already ends on the 4-byte boundary a DIB requires, so the rows
    // follow each other without padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The cast makes the product size_t from the start: 1920 by 1080 needs 8294400 bytes.
    std::vector<unsigned char> bgra(static_cast<size_t>(width) * height * 4);
    // GetDIBits returns the number of rows it read, so anything but the full height is a failure.
    const bool read = copied && ::GetDIBits(memory, bitmap, 0, height, bgra.data(), &info, DIB_RGB_COLORS) == height;
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // Checked only after the GDI objects are released, so a failed capture leaks none.
    if (!read) return wxImage();

    wxImage image(width, height);
    unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // Windows stores blue, green, red and a fourth byte, which is dropped; wxImage wants red,
        // green, blue. Pixel 2 takes bytes 10, 9 and 8 into places 6, 7 and 8.
        rgb[3 * i] = bgra[4 * i + 2];
        rgb[3 * i + 1] = bgra[4 * i + 1];
        rgb[3 * i + 2] = bgra[4 * i];
    }
    return image;
}
