#include "update/updatedecision.h"

#include <vector>

#include "update/updateinfo.h"
#include "update/versionnumber.h"

UpdateDecision DecideUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl,
                            const UpdateInfoFetch& fetch) {
    if (fetch.outcome == HttpGetOutcome::kHostNotFound) return {UpdateOutcome::kHostNotFound, {}};

    std::wstring offeredVersion;
    std::wstring setupUrl;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = false;
    if (!ParseUpdateInfo(fetch.text, updateInfoUrl, offeredVersion, setupUrl, rotationTime, banners, osTooOld))
        return {osTooOld ? UpdateOutcome::kOSTooOld : UpdateOutcome::kInfoNotFound, {}};
    if (!IsNewerVersion(installedVersion, offeredVersion)) return {UpdateOutcome::kAlreadyLatest, {}};
    return {UpdateOutcome::kNewerSetup, setupUrl};
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    // A NaN on either side makes the comparison false, as it should.
    return ReadVersionNumber(offered) > ReadVersionNumber(installed);
}
