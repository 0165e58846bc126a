// CSplashWnd: the borderless 300x80 splash picture with a thin progress bar.
// It stays open until the program closes it: clicks and keys do not close it.
// It is drawn at the scale of the display it opens on, so that it looks the
// same size on every screen (375x100 pixels at 125 %, 600x160 at 200 %), from
// the picture made for twice the density wherever that is more than 1.
// Screen readers hear what it is: the program's display name checking for
// updates, a progress bar, and the bar's percentage as it changes. While it is
// open the program's waits serve it (platform/waiting.h), and a request to
// close it ends the run.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/splash.h>

class wxDC;
class wxCloseEvent;
class wxPaintEvent;

namespace platform {
class AccessibleProgress;
class ServedWindow;
}

class CSplashWnd : public wxSplashScreen {
public:
    CSplashWnd();
    ~CSplashWnd() override;

    int FilterEvent(wxEvent& event) override;

    // Deletes the splash window that is open, if any: the newest one made,
    // unless the system has closed it already.
    static void CloseOpenSplash();

    void SetProgress(int percentage);
    int GetProgress() const { return m_progress; }

    void DrawProgress(wxDC& dc) const;
    // The bar's place in the picture, in pixels of the 300x80 design.
    static void GetProgressRect(int& left, int& top, int& right, int& bottom);
    // The framed picture at `scale` screen pixels per design pixel (1 or more),
    // sized and framed as SplashLayoutAt(scale) says and marked with its scale.
    static wxBitmap CreateSplashBitmap(double scale = 1.0);

private:
    explicit CSplashWnd(double scale);
    void OnPaint(wxPaintEvent& event);
    void OnImagePaint(wxPaintEvent& event);
    void OnCloseRequest(wxCloseEvent& event);
    void Redraw(wxDC& dc) const;

    int m_progress;
    // Window coordinates per design pixel.
    double m_scale;
    std::unique_ptr<platform::AccessibleProgress> m_accessible;
    std::unique_ptr<platform::ServedWindow> m_served;

    wxDECLARE_EVENT_TABLE();
};
