// CSplashWnd: the borderless 300x80 splash picture with a thin progress bar.
// It stays open until the program closes it: clicks and keys do not close it.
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
    static void GetProgressRect(int& left, int& top, int& right, int& bottom);
    static wxBitmap CreateSplashBitmap();

private:
    void OnPaint(wxPaintEvent& event);
    void OnImagePaint(wxPaintEvent& event);
    void Redraw(wxDC& dc) const;

    int m_progress;

    wxDECLARE_EVENT_TABLE();
};
