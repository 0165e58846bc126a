#include "update/updatecheck.h"

#include <vector>

#include <wx/string.h>
#include <wx/utils.h>

#include "ui/message.h"
#include "update/updatefetch.h"
#include "update/updateinfo.h"
#include "update/versionnumber.h"

bool CheckForUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl, std::wstring& setupUrl) {
    // On for the whole check, messages included, and off on every way out.
    const wxBusyCursor busy(wxHOURGLASS_CURSOR);

    const UpdateInfoFetch fetch = FetchUpdateInfo(updateInfoUrl);
    if (fetch.outcome == HttpGetOutcome::kHostNotFound) {
        ShowMessage(kConnectionProblem);
        return false;
    }

    std::wstring offeredVersion;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = false;
    if (!ParseUpdateInfo(fetch.text, updateInfoUrl, offeredVersion, setupUrl, rotationTime, banners, osTooOld)) {
        ShowMessage(osTooOld ? kUpgradeOS : kUpdateInfoNotFound);
        return false;
    }
    const bool newer = IsNewerVersion(installedVersion, offeredVersion);
    if (!newer) ShowMessage(kAlreadyLatest);
    return newer;
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    // A NaN on either side makes the comparison false, as it should.
    return ReadVersionNumber(offered) > ReadVersionNumber(installed);
}
