// Feeds arbitrary text to the update-info parse, through its real temporary
// file in a private temporary folder, and checks what the parse promises.
#include <dirent.h>
#include <unistd.h>
#include <wx/debug.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fuzz_support.h"
#include "update/updateinfo.h"
#include "utilities/url.h"

namespace {

std::string g_tempDir;

const wchar_t* const kUrls[] = {
    L"http://dl.tessaloom.example/dl/info/update.ini",
    L"https://dl.tessaloom.example/a/info.ini?x=1",
    L"info.ini",
    L"ftp://dl.tessaloom.example/info.ini",
};

bool TempDirIsEmpty() {
    DIR* dir = ::opendir(g_tempDir.c_str());
    if (dir == nullptr) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") empty = false;
    }
    ::closedir(dir);
    return empty;
}

// The first byte picks the URL and how the rest becomes text: one character per
// byte (Latin-1, the shape INI files have), or one per little-endian byte pair
// so that characters above U+00FF and lone surrogates occur too.
std::wstring TextFrom(const uint8_t* data, size_t size, uint8_t mode) {
    std::wstring text;
    if (mode & 1) {
        for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(data[i]);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartToolkit();
    // As in the program: the toolkit's own checks (such as a key line without a
    // name) report nothing and the parse goes on.
    wxSetAssertHandler(nullptr);
    char pattern[] = "/tmp/tessaloom-fuzz-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr);
    g_tempDir = pattern;
    ::setenv("TMPDIR", g_tempDir.c_str(), 1);
    std::atexit([] { ::rmdir(g_tempDir.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::wstring text = TextFrom(data + 1, size - 1, mode);
    const std::wstring url = kUrls[(mode >> 1) % (sizeof kUrls / sizeof kUrls[0])];

    std::wstring version, downloadUrl;
    int rotationTime = 0;
    std::vector<std::wstring> banners{L"stale"};
    bool osTooOld = true;
    const bool ok = ParseUpdateInfo(text, url, version, downloadUrl, rotationTime, banners, osTooOld);

    Check(TempDirIsEmpty());
    Check(!ok || (!osTooOld && !version.empty() && IsWebURL(downloadUrl)));
    for (const std::wstring& banner : banners)
        Check(!banner.empty());
    Check(!text.empty() || (!ok && !osTooOld && rotationTime == 60 && banners.empty()));
    return 0;
}
