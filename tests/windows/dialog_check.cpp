// The Windows program's start-up with its own application object, then the
// dialog made from its dialog resources: every resource handler the file needs
// is in the toolkit as it is configured for the program. Writes "ok", or what
// went wrong, to the file named on the command line; runs nothing else.
//
//   dialog_check.exe RESULT_FILE
#include <cstdio>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/app.h"

namespace {

std::string Check() {
    wxXmlResource::Get()->InitAllHandlers();
    static_cast<CTessaLoomApp*>(wxTheApp)->InitXmlResource();
    wxDialog* dialog = wxXmlResource::Get()->LoadDialog(nullptr, "IDD_ABOUT");
    if (!dialog) return "the dialog resource IDD_ABOUT does not load";
    std::string problem;
    if (!wxDynamicCast(dialog->FindWindow(XRCID("IDC_ABOUT_TEXT")), wxStaticText)) problem = "no static text";
    if (!wxDynamicCast(dialog->FindWindow(wxID_OK), wxButton)) problem += problem.empty() ? "no OK button" : ", no OK button";
    dialog->Destroy();
    return problem.empty() ? "ok" : problem;
}

class DialogCheckApp : public CTessaLoomApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        const std::string result = Check();
        if (FILE* out = std::fopen(argv[1].utf8_str(), "w")) {
            std::fputs(result.c_str(), out);
            std::fclose(out);
        }
        return false;
    }
};

}  // namespace

// What wxIMPLEMENT_APP would write (wxGetApp from tests/support/app_stub.cpp):
// the application object is the program's, with a start-up of its own.
wxAppConsole* wxCreateApp() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "dialog check");
    return new DialogCheckApp;
}
wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));
wxIMPLEMENT_WXWIN_MAIN
