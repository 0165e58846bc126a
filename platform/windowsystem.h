// The backends' half of ServeWindows (waiting.h): screen readers answered, the
// window system's messages for the program's windows handled, its input
// dropped, and what it asked to have repainted drawn.
//
// A served window hands that half to the waits when it comes (servedwindow.cpp),
// so that a program with no window to serve (the check program) links none of
// the window system.
#pragma once

#include <vector>

class wxWindow;

namespace platform {

void ServeWindowSystem(const std::vector<wxWindow*>& windows);

using WindowSystemServer = void (*)(const std::vector<wxWindow*>& windows);

// The windows ServeWindows serves, and who serves them (waiting.cpp).
void AddServedWindow(wxWindow& window, WindowSystemServer serve);
void RemoveServedWindow(wxWindow& window);

}  // namespace platform
