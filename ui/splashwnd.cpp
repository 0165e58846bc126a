#include "ui/splashwnd.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "embedded/splash_2x_png.h"
#include "embedded/splash_png.h"
#include "platform/accessibility.h"
#include "platform/waiting.h"
#include "ui/splashlayout.h"

wxBEGIN_EVENT_TABLE(CSplashWnd, wxSplashScreen)
    EVT_PAINT(CSplashWnd::OnPaint)
    EVT_CLOSE(CSplashWnd::OnCloseRequest)
wxEND_EVENT_TABLE()

namespace {
// No frame border, above other windows.
constexpr long kSplashWindowStyle = wxBORDER_NONE | wxSTAY_ON_TOP;

// Cleared by the toolkit when the window goes, whoever closes it.
wxWeakRef<CSplashWnd> g_openSplash;

// Screen pixels per design pixel on the display the splash opens on. The
// toolkit makes the splash's frame at (0, 0) and centres it on the display
// under that frame: the primary one (on Windows the origin of the screen lies
// on it; on GTK a window not yet shown belongs to it). Windows offers no scale
// below 100 %, and a splash smaller than designed would only be harder to read.
double ScaleOfOpeningDisplay() { return std::max(1.0, wxDisplay().GetScaleFactor()); }

// The picture made for twice the density at the layout's size, resampled with
// the toolkit's best filter (averaging where it shrinks), so that it stays sharp.
wxBitmap DensePictureAt(const SplashLayout& layout) {
    wxMemoryInputStream png(kSplash2xPng, kSplash2xPngSize);
    wxImage picture(png, wxBITMAP_TYPE_PNG);
    if (picture.GetSize() != wxSize(layout.width, layout.height))
        picture.Rescale(layout.width, layout.height, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(picture);
}

// Window coordinates per design pixel for a picture at `scale`: the scale
// where the toolkit's window coordinates are screen pixels (Windows); 1 where
// it sizes windows in pixels of its own that already follow the screen (GTK),
// which its bitmaps tell by a logical size smaller than their pixels.
double WindowScale(const wxBitmap& picture, double scale) {
    return scale * (picture.GetLogicalWidth() / picture.GetWidth());
}

// What a screen reader says the splash is; a text of its own, shown in no box.
std::wstring AccessibleName() {
    const wxString program = wxTheApp != nullptr ? wxTheApp->GetAppDisplayName() : wxString();
    return program.ToStdWstring() + L" is checking for updates";
}
}  // namespace

wxBitmap CSplashWnd::CreateSplashBitmap(double scale) {
    const SplashLayout layout = SplashLayoutAt(scale);
    // At 1 the plain picture's own pixels, as they always were.
    wxBitmap bitmap = scale <= 1.0 ? wxBitmap::NewFromPNGData(kSplashPng, kSplashPngSize) : DensePictureAt(layout);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxPen border(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID);
        border.SetJoin(wxJOIN_MITER);  // square corners: a round join leaves the first corner pixel pale
        dc.SetPen(border);
        // One-pixel rings, as many as the frame is thick.
        for (int ring = 0; ring < layout.frame; ++ring)
            dc.DrawRectangle(ring, ring, bitmap.GetWidth() - 2 * ring, bitmap.GetHeight() - 2 * ring);
    }
    // Marked only once drawn on: a memory context would take the mark as its
    // own scale. Where window coordinates follow the screen (GTK) the mark
    // keeps the window at the design's size; Windows sizes it by the pixels.
    bitmap.SetScaleFactor(scale);
    return bitmap;
}

CSplashWnd::CSplashWnd() : CSplashWnd(ScaleOfOpeningDisplay()) {}

CSplashWnd::CSplashWnd(double scale)
    : wxSplashScreen(CreateSplashBitmap(scale), wxSPLASH_CENTRE_ON_SCREEN, 0, nullptr, wxID_ANY, wxDefaultPosition,
                     wxDefaultSize, kSplashWindowStyle),
      m_progress(0),
      m_scale(WindowScale(GetSplashWindow()->GetBitmap(), scale)),
      m_accessible(std::make_unique<platform::AccessibleProgress>(*GetSplashWindow(), AccessibleName())),
      m_served(std::make_unique<platform::ServedWindow>(*this)) {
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

// Alt+F4, the window manager's close, a WM_CLOSE: the person (or the system)
// wants the program gone, so the run ends (platform/waiting.h). The window then
// goes as the toolkit's splash goes, destroying itself.
void CSplashWnd::OnCloseRequest(wxCloseEvent& event) {
    platform::EndRun();
    event.Skip();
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
    m_accessible->SetPercentage(percentage);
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
    const SplashLayout design = SplashLayoutAt(1.0);
    left = design.barLeft;
    top = design.barTop;
    right = design.barRight;
    bottom = design.barBottom;
}

void CSplashWnd::DrawProgress(wxDC& dc) const {
    // In window coordinates, which on Windows are the screen's pixels.
    const SplashLayout layout = SplashLayoutAt(m_scale);
    const wxBrush fill(wxColour(0UL), wxBRUSHSTYLE_SOLID);
    const wxBrush track(wxColour(0xF5F5F5UL), wxBRUSHSTYLE_SOLID);
    dc.SetPen(*wxTRANSPARENT_PEN);

    const int height = layout.barBottom - layout.barTop;
    dc.SetBrush(track);
    dc.DrawRectangle(layout.barLeft, layout.barTop, layout.barRight - layout.barLeft, height);

    dc.SetBrush(fill);
    dc.DrawRectangle(layout.barLeft, layout.barTop, layout.FillWidth(m_progress), height);
}
