// Feeds arbitrary text to the update-info parse, through its real temporary
// file in a private temporary folder, and checks what the parse promises.
#include <wx/debug.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fuzz_support.h"
#include "update/updateinfo.h"
#include "utilities/url.h"

namespace {

const wchar_t* const kUrls[] = {
    L"http://dl.tessaloom.example/dl/info/update.ini",
    L"https://dl.tessaloom.example/a/info.ini?x=1",
    L"info.ini",
    L"ftp://dl.tessaloom.example/info.ini",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartToolkit();
    // As in the program: the toolkit's own checks (such as a key line without a
    // name) report nothing and the parse goes on.
    wxSetAssertHandler(nullptr);
    UsePrivateTempFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    // The first byte picks the URL and how the rest becomes text (FuzzText).
    const std::wstring text = FuzzText(data + 1, size - 1, mode & 1);
    const std::wstring url = kUrls[(mode >> 1) % (sizeof kUrls / sizeof kUrls[0])];

    std::wstring version, downloadUrl;
    int rotationTime = 0;
    std::vector<std::wstring> banners{L"stale"};
    bool osTooOld = true;
    const bool ok = ParseUpdateInfo(text, url, version, downloadUrl, rotationTime, banners, osTooOld);

    Check(FolderIsEmpty(UsePrivateTempFolder()));
    Check(!ok || (!osTooOld && !version.empty() && IsWebURL(downloadUrl)));
    for (const std::wstring& banner : banners)
        Check(!banner.empty());
    Check(!text.empty() || (!ok && !osTooOld && rotationTime == 60 && banners.empty()));
    return 0;
}
