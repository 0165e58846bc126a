// Stand-ins for process-wide system calls: socket library start-up and sleeping.
#pragma once

namespace platform {

// Starts the socket library, version 2.0. The result is for tests only.
bool SocketStartup();
void SocketCleanup();

void SleepMilliseconds(unsigned milliseconds);

}  // namespace platform
