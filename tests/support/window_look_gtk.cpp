// The X window's hints as GTK sets them for the window manager and the
// taskbar: the Motif decorations, and the extended window-manager states.
#include "tests/support/window_look.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <vector>

namespace rig {

namespace {

// The 32-bit items of a property (longs, as Xlib hands them out); none when unset.
std::vector<long> Property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actualType,
                           &format, &count, &left, &data) == Success &&
        actualType == type && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return items;
}

bool HasState(Display* display, const std::vector<long>& states, const char* name) {
    const Atom state = XInternAtom(display, name, False);
    for (long item : states)
        if (static_cast<Atom>(item) == state) return true;
    return false;
}

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kDecorationsGiven = 1L << 1;
constexpr long kDecorateAll = 1L << 0;
constexpr long kDecorateBorder = 1L << 1;
constexpr long kDecorateTitle = 1L << 3;

}  // namespace

WindowLook ReadWindowLook(wxTopLevelWindow& window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window.GetHandle()));
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    const Window xid = GDK_WINDOW_XID(gdkWindow);
    XSync(display, False);

    // Without the Motif hints a window manager decorates the window in full.
    long decorations = kDecorateAll;
    const Atom motifType = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const std::vector<long> motif = Property(display, xid, "_MOTIF_WM_HINTS", motifType);
    if (motif.size() >= 3 && (motif[0] & kDecorationsGiven)) decorations = motif[2];
    const std::vector<long> states = Property(display, xid, "_NET_WM_STATE", XA_ATOM);

    WindowLook look;
    // With "all" set, the other bits name the decorations left out.
    const bool all = (decorations & kDecorateAll) != 0;
    look.titleBar = all != ((decorations & kDecorateTitle) != 0);
    look.frame = all != ((decorations & kDecorateBorder) != 0);
    look.aboveOthers = HasState(display, states, "_NET_WM_STATE_ABOVE");
    look.taskbarButton = !HasState(display, states, "_NET_WM_STATE_SKIP_TASKBAR");
    return look;
}

}  // namespace rig
