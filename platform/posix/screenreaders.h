// The POSIX backend's answer to screen readers while the program waits: the
// AT-SPI bridge's own context, run once (accessibility.cpp).
#pragma once

namespace platform {

// Answers at once whatever screen readers have asked about an
// AccessibleProgress since the last call; nothing without one.
void AnswerScreenReaders();

}  // namespace platform
