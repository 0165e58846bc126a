#include "platform/waiting.h"

#include <algorithm>
#include <vector>

#include "platform/windowsystem.h"

namespace platform {

namespace {

bool g_runEnded = false;

std::vector<wxWindow*>& ServedWindows() {
    static std::vector<wxWindow*> windows;
    return windows;
}

}  // namespace

ServedWindow::ServedWindow(wxWindow& window) : m_window(window) { ServedWindows().push_back(&m_window); }

ServedWindow::~ServedWindow() {
    auto& windows = ServedWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), &m_window), windows.end());
}

bool ServeWindows() {
    if (g_runEnded) return false;
    if (ServedWindows().empty()) return true;
    ServeWindowSystem(ServedWindows());
    // The window system may have brought a close or the session's end.
    return !g_runEnded;
}

void EndRun() { g_runEnded = true; }

bool RunEnded() { return g_runEnded; }

void ResumeRun() { g_runEnded = false; }

}  // namespace platform
