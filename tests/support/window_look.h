// How a top-level window asks the window system to present it, read back from
// the window system itself rather than from the toolkit's flags. Under X (GTK)
// these are the window's hints, which no window manager is needed to read
// (window_look_gtk.cpp); on Windows, the window's style and extended style
// (window_look_win32.cpp).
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
