// Windows' half of a wait's turn: the thread's messages, taken one by one.
// Sent messages (a screen reader's first question, a WM_CLOSE or the session's
// end from another process) are handled by the system as soon as the queue is
// looked at; posted ones are handed to their windows here, COM's among them,
// which carry the rest of a screen reader's questions. Input is dropped, but
// for Alt+F4, which closes the window it was pressed in, as DefWindowProc
// would have it. Paint messages come last, once the queue is empty, and draw
// what the system asked to have repainted.
//
// A key taken from the queue first passes the thread's keyboard hooks, where
// the toolkit turns it into an event of its own; a hook of ours, called
// before the toolkit's, drops it there while a turn runs.
#include "platform/windowsystem.h"

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// At most this many messages a turn, so that a flood of them cannot hold the wait up.
const int kMostMessagesPerTurn = 256;

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           (message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_KEYLAST) ||
           (message >= WM_IME_SETCONTEXT && message <= WM_IME_KEYUP) || message == WM_INPUT ||
           message == WM_MOUSEHOVER || message == WM_MOUSELEAVE || message == WM_NCMOUSEHOVER ||
           message == WM_NCMOUSELEAVE || message == WM_TOUCH || message == WM_HOTKEY ||
           (message >= 0x0245 && message <= 0x0251);  // WM_POINTERUPDATE ... WM_POINTERHWHEEL
}

bool IsAltF4(WPARAM key, LPARAM flags) { return key == VK_F4 && (HIWORD(flags) & KF_ALTDOWN) != 0; }

// Whether a turn is taking messages now: only then are keys dropped.
bool g_serving = false;

LRESULT CALLBACK DropKeys(int code, WPARAM key, LPARAM flags) {
    if (g_serving && code == HC_ACTION && !IsAltF4(key, flags)) return 1;
    return ::CallNextHookEx(nullptr, code, key, flags);
}

}  // namespace

void ServeWindowSystem(const std::vector<wxWindow*>&) {
    // Installed once, after the toolkit's own, so that it is called first.
    static const HHOOK keys = ::SetWindowsHookExW(WH_KEYBOARD, DropKeys, nullptr, ::GetCurrentThreadId());
    (void)keys;
    g_serving = true;
    MSG message;
    for (int handled = 0; handled < kMostMessagesPerTurn && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
         ++handled) {
        if (message.message == WM_QUIT) {
            // Not ours to take: it stays for whoever runs a loop after us.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsInput(message.message)) {
            if (message.message == WM_SYSKEYDOWN && IsAltF4(message.wParam, message.lParam) && message.hwnd != nullptr)
                ::PostMessageW(::GetAncestor(message.hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    g_serving = false;
}

}  // namespace platform
