#include "update/updateinfo.h"

#include <optional>
#include <utility>

#include "update/downloadprefix.h"
#include "update/tempinicopy.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/osversion.h"
#include "utilities/url.h"

namespace {

constexpr int kDefaultRotationTime = 60;

}  // namespace

std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile) {
    CStdStr<wchar_t> fileName(updateFile);
    fileName.Trim();
    const size_t slash = updateInfoUrl.rfind(L'/');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : updateInfoUrl.substr(0, slash + 1);
    return folder + fileName;
}

bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld) {
    osTooOld = false;
    banners.clear();
    rotationTime = kDefaultRotationTime;

    // The copy is gone again before any verdict.
    std::optional<UpdateInfoValues> values = ReadThroughTempIniCopy(text, kDefaultRotationTime);
    if (!values) return false;
    version = values->version;
    rotationTime = values->rotationTime;
    banners = std::move(values->banners);

    if (values->updateFile.empty() || version.empty()) return false;
    if (!values->minimumOS.empty() && !IsOSAtLeast(values->minimumOS)) {
        osTooOld = true;
        return false;
    }
    std::wstring url = MakeDownloadURL(updateInfoUrl, values->updateFile);
    // Only web addresses go on to the browser, and where the maker has pinned
    // where its setups come from, only one under that prefix, judged as the
    // browser will get it; anything else is no usable file.
    if (!IsWebURL(url)) return false;
    std::wstring browserUrl = EncodeURLForBrowser(url);
    if (!IsUnderDownloadPrefix(browserUrl, DownloadPrefix())) return false;
    downloadUrl = std::move(browserUrl);
    return true;
}
