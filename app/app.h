// The application object: start-up, the main sequence and the splash's lifetime.
// Its members are defined in three files: app.cpp (start-up, the main sequence,
// the splash), brand.cpp (RegisterBrand, beside the helpers it uses) and
// updatelocation.cpp (GetUpdateLocation, which asks update/updatelocation.h).
#pragma once

#include <string>

#include <wx/app.h>
#include <wx/weakref.h>

class CSplashWnd;

class CTessaLoomApp : public wxApp {
public:
    CTessaLoomApp();
    ~CTessaLoomApp() override;

    // Runs the whole program and reports failure, so the toolkit exits at once.
    bool OnInit() override;

    void InitXmlResource();
    void RunMainSequence();
    void RegisterBrand();
    bool GetUpdateLocation(std::wstring& url);

    void OpenSplash();
    void SetSplashProgress(int percentage);
    void CloseSplash();
    // For tests: the splash window while one is open.
    CSplashWnd* GetSplash() const { return m_splash.get(); }

    // The end of the user's session: the question is answered yes and ends
    // nothing (the session may yet go on); the end itself ends the run
    // (platform/waiting.h), where the toolkit would leave the process at once.
    void OnQueryEndSession(wxCloseEvent& event);
    void OnEndSession(wxCloseEvent& event);

private:
    // Cleared by the toolkit should the system destroy the window first.
    wxWeakRef<CSplashWnd> m_splash;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTessaLoomApp);
