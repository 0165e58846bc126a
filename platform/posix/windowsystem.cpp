// GTK's half of a wait's turn: screen readers first, then the display's
// events, read here one by one rather than by the main loop (which would run
// every source of the toolkit's, idle work and timers included). Input is
// dropped; everything else goes to GTK and so to the toolkit: a window
// manager's close request reaches the splash as a close. What the events
// left to repaint is then drawn at once.
#include "platform/windowsystem.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include "platform/posix/screenreaders.h"

namespace platform {

namespace {

// At most this many events a turn, so that a flood of them cannot hold the wait up.
const int kMostEventsPerTurn = 256;

bool IsInput(GdkEventType type) {
    switch (type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_PROXIMITY_IN:
        case GDK_PROXIMITY_OUT:
        case GDK_DRAG_ENTER:
        case GDK_DRAG_LEAVE:
        case GDK_DRAG_MOTION:
        case GDK_DRAG_STATUS:
        case GDK_DROP_START:
        case GDK_DROP_FINISHED:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_PAD_BUTTON_PRESS:
        case GDK_PAD_BUTTON_RELEASE:
        case GDK_PAD_RING:
        case GDK_PAD_STRIP:
        case GDK_PAD_GROUP_MODE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void ServeWindowSystem(const std::vector<wxWindow*>& windows) {
    AnswerScreenReaders();
    GdkDisplay* const display = gdk_display_get_default();
    if (display == nullptr) return;
    for (int handled = 0; handled < kMostEventsPerTurn; ++handled) {
        GdkEvent* const event = gdk_display_get_event(display);
        if (event == nullptr) break;
        if (!IsInput(event->type)) gtk_main_do_event(event);
        gdk_event_free(event);
    }
    for (wxWindow* window : windows) window->Update();
}

}  // namespace platform
