#include "update/updatecheck.h"

#include <wx/utils.h>

#include "platform/waiting.h"
#include "ui/message.h"
#include "update/updatefetch.h"

bool CheckForUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl, std::wstring& setupUrl) {
    // On for the whole check, messages included, and off on every way out.
    const wxBusyCursor busy(wxHOURGLASS_CURSOR);

    const UpdateDecision decision = DecideUpdate(installedVersion, updateInfoUrl, FetchUpdateInfo(updateInfoUrl));
    if (decision.outcome != UpdateOutcome::kNewerSetup) {
        ShowMessage(UpdateOutcomeMessage(decision.outcome));
        return false;
    }
    setupUrl = decision.setupUrl;
    return true;
}

void HandOffSetup(const std::wstring& setupUrl, const std::wstring& setupFileName) {
    ShowMessage(SetupNotice(setupFileName));
    // A run that was ended showed no box, and hands nothing on.
    if (platform::RunEnded()) return;
    wxLaunchDefaultBrowser(setupUrl, 0);
}
