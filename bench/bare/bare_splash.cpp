// A bare wxGTK program that shows the same 300x80 splash picture as the
// downloader (grey frame, centred, no border, above other windows), paints it,
// keeps it up for a moment and exits: the yardstick for the downloader's start.
// With --box it then shows the downloader's final message box, to tell the cost
// of the box itself apart from the rest of a run. With --startup it first makes
// the start-up calls the downloader must make (the TLS library with its
// strings, every image handler, every resource handler), so that what is left
// between the two is the downloader's own code.
//
//   bare_splash PICTURE.png [--startup] [--box]
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <openssl/ssl.h>

class BareSplashApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        bool box = false, startup = false;
        for (int i = 2; i < argc; ++i) {
            box = box || argv[i] == "--box";
            startup = startup || argv[i] == "--startup";
        }
        if (startup) {
            OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
            wxXmlResource::Get()->InitAllHandlers();
        }
        wxInitAllImageHandlers();
        wxBitmap bitmap(argv[1], wxBITMAP_TYPE_PNG);
        if (!bitmap.IsOk()) return false;
        {
            wxMemoryDC dc(bitmap);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(wxPen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID));
            dc.DrawRectangle(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
        }
        auto* splash = new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN, 0, nullptr, wxID_ANY,
                                          wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP);
        // Keep the picture up (and painted) long enough for a watcher polling the
        // screen; before a box, only until it is painted, as the downloader does.
        for (int i = 0; i < (box ? 1 : 30); ++i) {
            wxSafeYield(nullptr, false);
            wxMilliSleep(10);
        }
        splash->Destroy();
        if (box)
            wxMessageBox("The setup download will begin now.\nAfter it's downloaded, please run the VLQSetup.msi",
                         "Message", wxOK | wxCENTRE, nullptr);
        return false;
    }
};

wxIMPLEMENT_APP(BareSplashApp);
