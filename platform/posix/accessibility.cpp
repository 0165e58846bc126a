// A window that draws its own bar is, to ATK, a panel without a name, and the
// toolkit offers no way to give one window a value: ATK's value interface
// belongs to the accessible's type, which GTK chooses per widget class. So a
// GTK progress bar, drawn fully transparent, lies over the window: its
// accessible has the progress-bar role and the value (0 to 1, as every GTK
// progress bar reports it), and carries the name. The top-level window takes
// the same name, so that a screen reader says what opened when it opens.
//
// The AT-SPI bridge answers questions from the main loop, which does not run
// while the program waits on the network. While an AccessibleProgress lives,
// the bridge is moved onto a context of its own that AnswerScreenReaders runs.
#include "platform/accessibility.h"
#include "platform/posix/screenreaders.h"

#include <atk-bridge.h>
#include <gtk/gtk.h>
#include <wx/nativewin.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace platform {

namespace {

int g_accessibleWindows = 0;
// The context the bridge works on while there is an accessible window, or none.
GMainContext* g_bridgeContext = nullptr;

// Kept for the life of the process: the bridge may leave sources in it.
GMainContext* PrivateContext() {
    static GMainContext* const context = g_main_context_new();
    return context;
}

}  // namespace

// Runs what is ready in the bridge's context, at most a bounded number of
// dispatches, so that a flood of questions cannot hold the wait up.
void AnswerScreenReaders() {
    if (g_bridgeContext == nullptr) return;
    for (int dispatched = 0; dispatched < 256 && g_main_context_iteration(g_bridgeContext, FALSE); ++dispatched) {
    }
}

namespace {

void NameAccessible(GtkWidget* widget, const wxCharBuffer& name) {
    atk_object_set_name(gtk_widget_get_accessible(widget), name.data());
}

}  // namespace

struct AccessibleProgress::Impl {
    GtkWidget* bar;  // a reference of ours
};

AccessibleProgress::AccessibleProgress(wxWindow& window, const std::wstring& name)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->bar = gtk_progress_bar_new();
    g_object_ref_sink(m_impl->bar);
    gtk_widget_set_opacity(m_impl->bar, 0.0);
    auto* const holder = new wxNativeWindow(&window, wxID_ANY, m_impl->bar);
    holder->SetSize(window.GetClientSize());

    const wxCharBuffer utf8 = wxString(name).utf8_str();
    NameAccessible(m_impl->bar, utf8);
    if (wxWindow* const top = wxGetTopLevelParent(&window)) NameAccessible(top->GetHandle(), utf8);

    // 0 when the bridge is up: GTK starts it unless the environment says no
    // or there is no accessibility bus. Asked once: asking starts it.
    static const bool bridgeUp = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    if (g_accessibleWindows++ == 0 && bridgeUp) {
        g_bridgeContext = PrivateContext();
        atk_bridge_set_event_context(g_bridgeContext);
    }
}

AccessibleProgress::~AccessibleProgress() {
    // The holder goes with the window, which the toolkit destroys.
    g_object_unref(m_impl->bar);
    if (--g_accessibleWindows == 0 && g_bridgeContext != nullptr) {
        AnswerScreenReaders();
        atk_bridge_set_event_context(nullptr);
        g_bridgeContext = nullptr;
    }
}

void AccessibleProgress::SetPercentage(int percentage) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_impl->bar), percentage / 100.0);
}

}  // namespace platform
