// What the user's desktop asks of a program's window, asked as the window
// system asks it: from outside the toolkit, through the system's own messages
// (window_requests_gtk.cpp: X; window_requests_win32.cpp: Windows).
#pragma once

class wxTopLevelWindow;

namespace rig {

// A request to close the window, as a window manager sends it on X
// (WM_DELETE_WINDOW) and Windows posts it (WM_CLOSE). It reaches the program
// when the program next looks at its window system.
void AskToClose(wxTopLevelWindow& window);

// Sends what the program has drawn to the screen and waits until the window
// system has done with it, so that a screenshot from outside shows it.
void FlushToScreen();

// Windows only (there the system, not a window manager, owns these):
//
// Alt+F4 pressed with the window in front, through the system's input.
// False when the input could not be given.
bool PressAltF4(wxTopLevelWindow& window);
// The end of the user's session, as Windows announces it to each window: the
// question (WM_QUERYENDSESSION, whose answer is returned: true lets the
// session end), then WM_ENDSESSION saying whether it ends.
bool AskToEndSession(wxTopLevelWindow& window);
void EndSession(wxTopLevelWindow& window, bool ending);

}  // namespace rig
