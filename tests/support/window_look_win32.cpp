// The window's style and extended style as Windows keeps them: what the
// window manager draws around it and whether the taskbar shows it.
#include "tests/support/window_look.h"

#include <windows.h>
#include <wx/toplevel.h>

namespace rig {

WindowLook ReadWindowLook(wxTopLevelWindow& window) {
    const HWND hwnd = static_cast<HWND>(window.GetHWND());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR exstyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);

    WindowLook look;
    look.titleBar = (style & WS_CAPTION) == WS_CAPTION;
    look.frame = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 ||
                 (exstyle & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)) != 0;
    look.aboveOthers = (exstyle & WS_EX_TOPMOST) != 0;
    // An unowned window gets a button unless it is a tool window; an
    // application window always gets one.
    look.taskbarButton = (exstyle & WS_EX_APPWINDOW) != 0 ||
                         ((exstyle & WS_EX_TOOLWINDOW) == 0 && GetWindow(hwnd, GW_OWNER) == nullptr);
    return look;
}

}  // namespace rig
