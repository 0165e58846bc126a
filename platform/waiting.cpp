/*
 * Holds the list of served windows and the flag that ends a run; ServeWindows passes the list to
 * the callback stored by the latest AddServedWindow, and from EndRun until ResumeRun it returns
 * false without serving.
 */
#include "platform/waiting.h"

#include <algorithm>
#include <vector>

#include "platform/windowsystem.h"

namespace platform {

namespace {

bool g_runEnded = false;
WindowSystemServer g_serve = nullptr;

std::vector<wxWindow*>& ServedWindows() {
    static std::vector<wxWindow*> windows;
    return windows;
}

}  // namespace

void AddServedWindow(wxWindow& window, WindowSystemServer serve) {
    ServedWindows().push_back(&window);
    g_serve = serve;
}

void RemoveServedWindow(wxWindow& window) {
    auto& windows = ServedWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), &window), windows.end());
}

bool ServeWindows() {
    if (g_runEnded) return false;
    // An empty list returns before the call below, since g_serve is null until a first window is
    // added.
    if (ServedWindows().empty()) return true;
    g_serve(ServedWindows());
    // The window system may have brought a close or the session's end.
    return !g_runEnded;
}

void EndRun() { g_runEnded = true; }

bool RunEnded() { return g_runEnded; }

void ResumeRun() { g_runEnded = false; }

}  // namespace platform
