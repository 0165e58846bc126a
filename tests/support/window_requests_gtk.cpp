// The desktop's requests under X, sent to the window's X window as a window
// manager sends them.
#include "tests/support/window_requests.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace rig {

void AskToClose(wxTopLevelWindow& window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window.GetHandle()));
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(gdkWindow);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XSync(display, False);
}

void FlushToScreen() { gdk_display_sync(gdk_display_get_default()); }

}  // namespace rig
