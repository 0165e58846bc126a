// Starts a command and times, on the X server, what a user would see of it:
// when the 300x80 splash picture (grey frame, blue cloud) is painted in the
// centre of the screen, and when the first other top-level window is mapped.
// Also reports the command's peak resident memory and exit status.
//
//   x_timer command [args...]
//
// Prints "box <window id> <ms>" as soon as a box is mapped (so that a caller
// can close it), and at the end "splash_ms", "box_ms", "max_rss_kb", "status";
// a time is -1 when the thing never happened.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

constexpr int kWidth = 300, kHeight = 80;
constexpr unsigned long kFrame = 0xA0A0A0, kBlue = 0x259ECE;

bool SplashPainted(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    auto rgb = [&](int px, int py) { return XGetPixel(image, px, py) & 0xFFFFFF; };
    // Mid-edge frame pixels (how corners join depends on the drawing code) and the cloud.
    const bool painted = rgb(150, 0) == kFrame && rgb(150, kHeight - 1) == kFrame && rgb(0, 40) == kFrame &&
                         rgb(kWidth - 1, 40) == kFrame && rgb(40, 14) == kBlue;
    XDestroyImage(image);
    return painted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_timer command [args...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_timer: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const int x = (DisplayWidth(display, DefaultScreen(display)) - kWidth) / 2;
    const int y = (DisplayHeight(display, DefaultScreen(display)) - kHeight) / 2;

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double splashMs = -1, boxMs = -1;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (splashMs < 0 && SplashPainted(display, root, x, y)) splashMs = NowMs() - start;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || boxMs >= 0) continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, event.xmap.window, &attributes)) continue;
            const bool splash = attributes.width == kWidth && attributes.height == kHeight;
            if (!splash && attributes.width >= 50 && attributes.height >= 30) {
                boxMs = NowMs() - start;
                std::printf("box %lu %.1f\n", event.xmap.window, boxMs);
                std::fflush(stdout);
            }
        }
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        usleep(500);
    }
    std::printf("splash_ms %.1f\nbox_ms %.1f\nmax_rss_kb %ld\nstatus %d\n", splashMs, boxMs, usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    XCloseDisplay(display);
    return 0;
}
