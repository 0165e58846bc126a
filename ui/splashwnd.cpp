#include "ui/splashwnd.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "embedded/splash_2x_png.h"
#include "embedded/splash_png.h"

wxBEGIN_EVENT_TABLE(CSplashWnd, wxSplashScreen)
    EVT_PAINT(CSplashWnd::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// No frame border, above other windows.
constexpr long kSplashWindowStyle = wxBORDER_NONE | wxSTAY_ON_TOP;

// Cleared by the toolkit when the window goes, whoever closes it.
wxWeakRef<CSplashWnd> g_openSplash;

// Screen pixels per design pixel on the main display: the picture made for
// twice the density from 150 % on, the plain one below.
int ScreenDensity() { return wxDisplay(0u).GetScaleFactor() >= 1.5 ? 2 : 1; }

// Window coordinates per design pixel where the toolkit's window coordinates
// are screen pixels (Windows); 1 where they stay design-sized whatever the
// screen (GTK scales them itself).
double CoordinatesPerDesignPixel() { return wxWindow::FromDIP(wxSize(1000, 1000), nullptr).x / 1000.0; }

// Window coordinates per design pixel for the picture of `density`.
double WindowScale(int density) { return CoordinatesPerDesignPixel() > 1.0 ? density : 1.0; }

// The framed picture for `density`. Where window coordinates do not follow the
// screen, a denser picture is marked as such, so that it keeps the design's size.
wxBitmap PictureForScreen(int density) {
    wxBitmap bitmap = CSplashWnd::CreateSplashBitmap(density);
    if (density > 1 && WindowScale(density) == 1.0) bitmap.SetScaleFactor(density);
    return bitmap;
}
}  // namespace

wxBitmap CSplashWnd::CreateSplashBitmap(int density) {
    wxBitmap bitmap = density > 1 ? wxBitmap::NewFromPNGData(kSplash2xPng, kSplash2xPngSize)
                                  : wxBitmap::NewFromPNGData(kSplashPng, kSplashPngSize);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen border(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID);
    border.SetJoin(wxJOIN_MITER);  // square corners: a round join leaves the first corner pixel pale
    dc.SetPen(border);
    // One-pixel rings, one per screen pixel of the design's one-pixel frame.
    for (int ring = 0; ring < density; ++ring)
        dc.DrawRectangle(ring, ring, bitmap.GetWidth() - 2 * ring, bitmap.GetHeight() - 2 * ring);
    return bitmap;
}

CSplashWnd::CSplashWnd() : CSplashWnd(ScreenDensity()) {}

CSplashWnd::CSplashWnd(int density)
    : wxSplashScreen(PictureForScreen(density), wxSPLASH_CENTRE_ON_SCREEN, 0, nullptr, wxID_ANY, wxDefaultPosition,
                     wxDefaultSize, kSplashWindowStyle),
      m_progress(0),
      m_scale(WindowScale(density)) {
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
    const auto scaled = [this](int designPixels) { return static_cast<int>(designPixels * m_scale + 0.5); };
    left = scaled(left), top = scaled(top), right = scaled(right), bottom = scaled(bottom);
    const wxBrush fill(wxColour(0UL), wxBRUSHSTYLE_SOLID);
    const wxBrush track(wxColour(0xF5F5F5UL), wxBRUSHSTYLE_SOLID);
    dc.SetPen(*wxTRANSPARENT_PEN);

    dc.SetBrush(track);
    dc.DrawRectangle(left, top, right - left, bottom - top);

    const int fillWidth = static_cast<int>(static_cast<double>(right - left) * m_progress / 100);
    dc.SetBrush(fill);
    dc.DrawRectangle(left, top, fillWidth, bottom - top);
}
