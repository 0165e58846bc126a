/*
 * Wraps Winsock's start and stop and the thread's sleep; each successful SocketStartup needs its
 * own SocketCleanup.
 */
#include "platform/win32/windows_api.h"

#include <winsock2.h>

#include "platform/system.h"

namespace platform {

bool SocketStartup() {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

void SocketCleanup() { ::WSACleanup(); }

void SleepMilliseconds(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace platform
