// The desktop's requests on Windows, through the system's messages and input.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <wx/toplevel.h>

#include "tests/support/window_requests.h"
#include "tests/support/key_input_win32.h"

namespace rig {

namespace {

HWND Handle(wxTopLevelWindow& window) { return static_cast<HWND>(window.GetHandle()); }

}  // namespace

// Posted, not sent: the call returns before the window has handled the close.
void AskToClose(wxTopLevelWindow& window) { ::PostMessageW(Handle(window), WM_CLOSE, 0, 0); }

// GDI batches drawing calls per thread, so this flushes only the calling thread's batch.
void FlushToScreen() { ::GdiFlush(); }

bool PressAltF4(wxTopLevelWindow& window) {
    ::SetForegroundWindow(Handle(window));
    // Alt brackets F4, so the system sees the pair as one chord and Alt is not left held.
    INPUT keys[] = {KeyInput(VK_MENU, false), KeyInput(VK_F4, false), KeyInput(VK_F4, true), KeyInput(VK_MENU, true)};
    return ::SendInput(4, keys, sizeof(INPUT)) == 4;
}

bool AskToEndSession(wxTopLevelWindow& window) {
    // Sent, because the answer is the window procedure's return value.
    return ::SendMessageW(Handle(window), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) != FALSE;
}

// False tells the window that the log-off it was asked about is not going ahead.
void EndSession(wxTopLevelWindow& window, bool ending) {
    ::SendMessageW(Handle(window), WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF);
}

}  // namespace rig
