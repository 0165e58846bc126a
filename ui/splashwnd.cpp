#include "ui/splashwnd.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "embedded/splash_png.h"

wxBEGIN_EVENT_TABLE(CSplashWnd, wxSplashScreen)
    EVT_PAINT(CSplashWnd::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// No frame border, above other windows.
constexpr long kSplashWindowStyle = wxBORDER_NONE | wxSTAY_ON_TOP;

// Cleared by the toolkit when the window goes, whoever closes it.
wxWeakRef<CSplashWnd> g_openSplash;
}  // namespace

wxBitmap CSplashWnd::CreateSplashBitmap() {
    wxBitmap bitmap = wxBitmap::NewFromPNGData(kSplashPng, kSplashPngSize);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen border(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID);
    border.SetJoin(wxJOIN_MITER);  // square corners: a round join leaves the first corner pixel pale
    dc.SetPen(border);
    dc.DrawRectangle(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    return bitmap;
}

CSplashWnd::CSplashWnd()
    : wxSplashScreen(CreateSplashBitmap(), wxSPLASH_CENTRE_ON_SCREEN, 0, nullptr, wxID_ANY, wxDefaultPosition,
                     wxDefaultSize, kSplashWindowStyle),
      m_progress(0) {
    // On GTK every repaint of the image window wipes what was drawn over it, so
    // the window that shows the picture draws the bar itself.
    GetSplashWindow()->Bind(wxEVT_PAINT, &CSplashWnd::OnImagePaint, this);
    g_openSplash = this;
    wxSafeYield(nullptr, false);
}

CSplashWnd::~CSplashWnd() = default;

void CSplashWnd::CloseOpenSplash() {
    if (g_openSplash) delete g_openSplash.get();
}

int CSplashWnd::FilterEvent(wxEvent&) {
    // The toolkit's splash closes on any key or click; this one does not.
    return Event_Skip;
}

void CSplashWnd::SetProgress(int percentage) {
    m_progress = percentage;
    {
        wxClientDC dc(GetSplashWindow());
        Redraw(dc);
    }
    wxSafeYield(nullptr, false);
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Redraw(dc);
}

void CSplashWnd::OnImagePaint(wxPaintEvent&) {
    wxPaintDC dc(GetSplashWindow());
    Redraw(dc);
}

void CSplashWnd::Redraw(wxDC& dc) const {
    dc.DrawBitmap(GetSplashWindow()->GetBitmap(), 0, 0, false);
    DrawProgress(dc);
}

void CSplashWnd::GetProgressRect(int& left, int& top, int& right, int& bottom) {
    left = 90;
    top = 56;
    right = 290;
    bottom = 58;
}

void CSplashWnd::DrawProgress(wxDC& dc) const {
    int left, top, right, bottom;
    GetProgressRect(left, top, right, bottom);
    const wxBrush fill(wxColour(0UL), wxBRUSHSTYLE_SOLID);
    const wxBrush track(wxColour(0xF5F5F5UL), wxBRUSHSTYLE_SOLID);
    dc.SetPen(*wxTRANSPARENT_PEN);

    dc.SetBrush(track);
    dc.DrawRectangle(left, top, right - left, bottom - top);

    const int fillWidth = static_cast<int>(static_cast<double>(right - left) * m_progress / 100);
    dc.SetBrush(fill);
    dc.DrawRectangle(left, top, fillWidth, bottom - top);
}
