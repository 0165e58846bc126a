#include "update/updatecheck.h"

#include <ctime>
#include <vector>

#include <wx/string.h>
#include <wx/utils.h>

#include "app/message.h"
#include "update/updatefetch.h"
#include "update/updateinfo.h"
#include "update/versionnumber.h"

namespace {
const wchar_t kConnectionProblem[] = L"There is a connection problem!\nPlease try again later!";
const wchar_t kInfoNotFound[] = L"Update info file not found!\nPlease try again later!";
const wchar_t kUpgradeOS[] = L"Please upgrade your OS to get the latest update!";
const wchar_t kAlreadyLatest[] = L"You already have the latest version of the program!";
}  // namespace

bool CheckForUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl, std::wstring& setupUrl) {
    // On for the whole check, messages included, and off on every way out.
    const wxBusyCursor busy(wxHOURGLASS_CURSOR);

    std::wstring text;
    if (FetchUpdateInfo(updateInfoUrl, text) == FetchOutcome::HostNotFound) {
        ShowMessage(kConnectionProblem);
        return false;
    }

    std::wstring offeredVersion;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = false;
    if (!ParseUpdateInfo(text, updateInfoUrl, offeredVersion, setupUrl, rotationTime, banners, osTooOld)) {
        ShowMessage(osTooOld ? kUpgradeOS : kInfoNotFound);
        return false;
    }
    const bool newer = IsNewerVersion(installedVersion, offeredVersion);
    if (!newer) ShowMessage(kAlreadyLatest);
    return newer;
}

std::wstring MakeNoCacheURL(const std::wstring& url) {
    const long long now = static_cast<long long>(std::time(nullptr));
    return wxString::Format(L"%s?p=%lld", url, now).ToStdWstring();
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    // A NaN on either side makes the comparison false, as it should.
    return ReadVersionNumber(offered) > ReadVersionNumber(installed);
}
