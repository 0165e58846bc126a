/*
 * Runs the downloader from start-up to exit inside OnInit. The constructor readies sockets and the
 * TLS library, OnInit sets up the toolkit and loads the embedded dialogs, and RunMainSequence then
 * finds the update information, checks for an update and hands off the setup. A stage that yields
 * nothing ends the sequence early. The splash is reached through a weak reference, so progress
 * calls do nothing once its window is gone.
 */
#include "app/app.h"

#include <memory>

#include <openssl/ssl.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/sysopt.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "embedded/dialogs_xrc.h"
#include "platform/system.h"
#include "platform/waiting.h"
#include "ui/splashwnd.h"
#include "update/installedversion.h"
#include "update/product.h"
#include "update/updatecheck.h"

wxBEGIN_EVENT_TABLE(CTessaLoomApp, wxApp)
    EVT_QUERY_END_SESSION(CTessaLoomApp::OnQueryEndSession)
    EVT_END_SESSION(CTessaLoomApp::OnEndSession)
wxEND_EVENT_TABLE()

namespace {
const char kXrcMemoryName[] = "tessaloom_dialogs.xrc";
const char kProbeMemoryName[] = "tessaloom_probe.txt";
}  // namespace

CTessaLoomApp::CTessaLoomApp() {
    wxLog::SetLogLevel(wxLOG_FatalError);
    // A null handler makes failed toolkit assertions silent, so no assert dialog interrupts the
    // run.
    wxSetAssertHandler(nullptr);
    platform::SocketStartup();
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_ssl(0, nullptr);
}

CTessaLoomApp::~CTessaLoomApp() {
    // Balances the constructor's SocketStartup; network work must be over before the application
    // object goes.
    platform::SocketCleanup();
}

bool CTessaLoomApp::OnInit() {
    wxStandardPaths::Get().UseAppInfo(wxStandardPaths::AppInfo_None);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();
    wxSystemOptions::SetOption("msw.remap", 0);
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    SetVendorName("Brevora");
    // Sets only the display name: RegisterBrand reads GetAppName, which must keep the name taken
    // from the executable.
    SetAppDisplayName("Tessa Loom");
    RunMainSequence();
    return false;
}

void CTessaLoomApp::InitXmlResource() {
    // The memory file system may not be registered yet: probe it with a dummy file.
    static const char probe[] = "probe";
    wxMemoryFSHandler::AddFile(kProbeMemoryName, probe, sizeof probe - 1);
    bool available;
    {
        // The inner scope closes the probe file and the file system before the probe is removed.
        wxFileSystem fs;
        std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString("memory:") + kProbeMemoryName));
        available = file != nullptr;
    }
    wxMemoryFSHandler::RemoveFile(kProbeMemoryName);
    // AddHandler takes ownership of the handler, so it is not deleted here.
    if (!available) wxFileSystem::AddHandler(new wxMemoryFSHandler);

    wxMemoryFSHandler::AddFile(kXrcMemoryName, kDialogsXrc, kDialogsXrcSize);
    wxXmlResource::Get()->Load(wxString("memory:") + kXrcMemoryName);
}

void CTessaLoomApp::RunMainSequence() {
    RegisterBrand();
    OpenSplash();
    SetSplashProgress(50);

    std::wstring updateInfoUrl;
    if (!GetUpdateLocation(updateInfoUrl)) return;

    const std::wstring installedVersion = GetInstalledVersion(g_installedExePath);
    SetSplashProgress(100);

    std::wstring setupUrl;
    if (!CheckForUpdate(installedVersion, updateInfoUrl, setupUrl)) return;

    HandOffSetup(setupUrl, g_setupFileName);
}

// With neither a veto nor a Skip, the toolkit's own handler, which would close the top window,
// does not run.
void CTessaLoomApp::OnQueryEndSession(wxCloseEvent&) {}

void CTessaLoomApp::OnEndSession(wxCloseEvent&) { platform::EndRun(); }

void CTessaLoomApp::OpenSplash() {
    // The window belongs to the toolkit's window list; m_splash only observes it.
    m_splash = new CSplashWnd();
}

void CTessaLoomApp::SetSplashProgress(int percentage) {
    if (m_splash) m_splash->SetProgress(percentage);
}

void CTessaLoomApp::CloseSplash() { CSplashWnd::CloseOpenSplash(); }
