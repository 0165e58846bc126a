// What the program's one thread does for its windows while it waits on the
// network, and how a run is ended from outside. The rule, the same on both
// builds:
//
// Every network wait (a connect, the reply's head, its body) is cut into
// slices of at most 20 ms, and between two slices ServeWindows runs. It
//   - answers screen readers: what they ask about the splash
//     (AnswerScreenReaders, accessibility.h);
//   - answers the window system: what it asks to have repainted is repainted
//     (the splash stays drawn when something that covered it goes), and what
//     it sends or posts to the program's windows is handled (a close, a move,
//     the end of the session);
//   - drops input: keys, mouse buttons, the wheel and pointer moves change
//     nothing, as the splash ignores clicks and keys anyway. Alt+F4 is not
//     input but the system's close command (on Linux the window manager
//     turns it into a close request itself);
//   - runs nothing else of the toolkit: no idle work, no timers, no events
//     the program queued for itself.
// Without a served window (ServedWindow) it does nothing.
//
// A request to close the splash (Alt+F4, the window manager's close, a
// WM_CLOSE) and the end of the user's session (WM_ENDSESSION; the question
// before it, WM_QUERYENDSESSION, is answered yes and ends nothing, since the
// session may yet go on) end the run: the splash window and the application
// object call EndRun. From then on every wait fails at once, no box is shown
// (ShowMessage) and nothing goes to the browser, so the run unwinds to its
// end and the program exits as it always does. A wait never holds a
// temporary file, so none is left.
#pragma once

class wxWindow;

namespace platform {

// The window that waits serve (the splash), for its lifetime.
class ServedWindow {
public:
    explicit ServedWindow(wxWindow& window);
    ~ServedWindow();
    ServedWindow(const ServedWindow&) = delete;
    ServedWindow& operator=(const ServedWindow&) = delete;

private:
    wxWindow& m_window;
};

// Serves the windows once, as the rule above says, and returns at once.
// False once the run has been ended (then it serves nothing).
bool ServeWindows();

// Ends the run: every wait from now on fails at once. A run is one process;
// ResumeRun is for tests, which end runs one after another in one process.
void EndRun();
bool RunEnded();
void ResumeRun();

}  // namespace platform
