#include "platform/system.h"

#include <cerrno>
#include <ctime>

namespace platform {

// The POSIX socket API needs no start-up.
bool SocketStartup() { return true; }
void SocketCleanup() {}

void SleepMilliseconds(unsigned milliseconds) {
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
