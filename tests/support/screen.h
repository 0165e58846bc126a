// Screenshots of the test's private X server, taken from outside the process
// the way a user's tool would, after the toolkit has drawn what is pending.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

inline void SettleDisplay() {
    for (int i = 0; i < 10; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

inline wxImage CaptureScreen() {
    SettleDisplay();
    const std::string path = "/tmp/tessaloom-screen-" + std::to_string(getpid()) + ".png";
    const std::string command = "/usr/bin/import -window root " + path;
    if (std::system(command.c_str()) != 0) return wxImage();
    wxImage image(path, wxBITMAP_TYPE_PNG);
    std::remove(path.c_str());
    return image;
}

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb PixelAt(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
