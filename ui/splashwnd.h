// CSplashWnd: the borderless 300x80 splash picture with a thin progress bar.
// It stays open until the program closes it: clicks and keys do not close it.
// On a screen of twice the density it shows the picture made for it, at the
// same size to the eye (600x160 pixels), and draws the bar alike.
#pragma once

#include <wx/bitmap.h>
#include <wx/splash.h>

class wxDC;
class wxPaintEvent;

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
    // The framed picture for a screen of `density` pixels per design pixel (1 or 2).
    static wxBitmap CreateSplashBitmap(int density = 1);

private:
    explicit CSplashWnd(int density);
    void OnPaint(wxPaintEvent& event);
    void OnImagePaint(wxPaintEvent& event);
    void Redraw(wxDC& dc) const;

    int m_progress;
    // Window coordinates per design pixel.
    double m_scale;

    wxDECLARE_EVENT_TABLE();
};
