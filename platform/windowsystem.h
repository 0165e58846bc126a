// The backends' half of ServeWindows (waiting.h): screen readers answered, the
// window system's messages for the program's windows handled, its input
// dropped, and what it asked to have repainted drawn.
#pragma once

#include <vector>

class wxWindow;

namespace platform {

void ServeWindowSystem(const std::vector<wxWindow*>& windows);

}  // namespace platform
