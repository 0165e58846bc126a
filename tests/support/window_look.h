// How a top-level window asks the window system to present it, read back from
// the window system itself rather than from the toolkit's flags. Under X (GTK)
// these are the window's hints, which no window manager is needed to read; a
// Windows version reads the same four answers from the window's style and
// extended style (WS_CAPTION, WS_BORDER or WS_THICKFRAME beside WS_POPUP,
// WS_EX_TOPMOST, WS_EX_TOOLWINDOW).
#pragma once

class wxTopLevelWindow;

namespace rig {

struct WindowLook {
    bool titleBar;       // a title bar drawn around it
    bool frame;          // a border drawn around it by the window system
    bool aboveOthers;    // kept above other windows
    bool taskbarButton;  // a button of its own in the taskbar
};

// For a window that is shown.
WindowLook ReadWindowLook(wxTopLevelWindow& window);

}  // namespace rig
