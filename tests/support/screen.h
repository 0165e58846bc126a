// Screenshots of the test's private display, taken the way a user's tool takes
// them (os_posix.cpp: ImageMagick from outside the process; os_win32.cpp: the
// desktop's device context), after the toolkit has drawn what is pending.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>

// Lets the toolkit handle what is pending for the screen (paints, clicks,
// keys) as an event loop would. The tests run outside any loop, where the
// toolkit's Windows port yields without handling a single window message.
inline void SettleDisplay() {
    wxEventLoop loop;
    const wxEventLoopActivator active(&loop);
    for (int i = 0; i < 10; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

// The whole screen once the toolkit has drawn what is pending; not IsOk()
// when it could not be taken.
wxImage CaptureScreen();
// The whole screen as it is now, whatever the program has left undrawn.
wxImage CaptureScreenAsItIs();

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb PixelAt(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
