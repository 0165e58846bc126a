// A served window brings the window system's half of a wait with it.
#include "platform/waiting.h"
#include "platform/windowsystem.h"

namespace platform {

ServedWindow::ServedWindow(wxWindow& window) : m_window(window) { AddServedWindow(m_window, ServeWindowSystem); }

ServedWindow::~ServedWindow() { RemoveServedWindow(m_window); }

}  // namespace platform
