// What the rig asks of the operating system the tests run on, with one source
// per system (os_posix.cpp, os_win32.cpp), as the program's platform layer has:
// the same tests then build for Linux and for Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rig {

// Whether the tests run on Windows (the Windows build, under Wine) rather
// than Linux. Where a rule leaves an answer to the platform (what its C
// run-time counts as white space, how wide its wchar_t is, how much room its
// version call asks for), a table row carries the answer of each, and this
// picks the one that holds.
bool RunsOnWindows();

// Sets an environment variable of this process (nullopt: removes it) where
// both the C run-time's getenv and the system's own calls read it. Windows
// keeps no empty variables: there an empty value removes it.
void SetEnvironment(const char* name, const std::optional<std::string>& value);

// CPU seconds the calling thread has used.
double ThreadCpuSeconds();

// Standard output carries each line end as it is written (Windows would add
// a carriage return, which test discovery would take as part of a name).
void UseBinaryStandardOutput();

// A user's click at a screen position, then the keys Escape, Return and A,
// through the system's input as a user's own would come. False when the input
// could not be given.
bool ClickAndPressKeys(int x, int y);

// The socket calls of the rig's servers, the same on every system. A socket
// is a file descriptor on POSIX, a SOCKET on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// A TCP socket bound to `address`:`port` (0: any free port), listening with
// room for `backlog` connections not yet accepted unless `listen` is false
// (then connecting to it is refused while the port stays taken); kNoSocket on
// failure.
SocketHandle BindTcpSocket(const char* address, int port, bool listen, int backlog = 16);
// A connection to `address`:`port`, or kNoSocket when it is refused or not
// made within `timeoutMs`.
SocketHandle ConnectTcpSocket(const char* address, int port, int timeoutMs);
int SocketPort(SocketHandle socket);
// An accepted connection whose small sends leave as they are sent; kNoSocket on failure.
SocketHandle AcceptConnection(SocketHandle listener);
// Bytes sent or received, 0 for an orderly close, negative on failure; never
// a signal for a peer that is gone.
long SendBytes(SocketHandle socket, const char* data, std::size_t size);
long ReceiveBytes(SocketHandle socket, char* buffer, std::size_t size);
// Whether the socket has something to read (or is closed) within `timeoutMs`.
bool WaitReadable(SocketHandle socket, int timeoutMs);
// Ends both directions, so that a blocked send or receive on it returns.
void ShutdownSocket(SocketHandle socket);
void CloseSocket(SocketHandle socket);
// Makes the coming close of the socket send a reset (a zero linger time).
void ResetOnClose(SocketHandle socket);

}  // namespace rig
