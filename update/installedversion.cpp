/*
 * Looks up the installed product's executable and shortens its file version to the text an update
 * check can compare. ProbeInstalledVersion joins the path, converts its separators, tests for the
 * file and only then reads the version; GetInstalledVersion keeps just the last result.
 */
#include "update/installedversion.h"

#include <algorithm>
#include <vector>

#include <wx/filefn.h>

#include "platform/shellfolders.h"
#include "utilities/fileexists.h"
#include "utilities/fileversion.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/folders.h"

std::wstring JoinInstalledExePath(const std::wstring& programFiles, const std::wstring& productPath) {
    std::wstring folder = programFiles;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    while (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // No separator is added here, so the product path must begin with its own.
    return folder + productPath;
}

std::wstring ReduceFileVersion(const std::wstring& fileVersion) {
    std::wstring result = fileVersion;
    std::replace(result.begin(), result.end(), L',', L'.');
    std::vector<CStdStr<wchar_t>> fields;
    SplitString(result, fields, '.');
    if (fields.size() >= 2) result = fields[0] + L"." + fields[1];
    return result;
}

std::wstring GetInstalledVersion(const std::wstring& productPath) { return ProbeInstalledVersion(productPath).version; }

InstalledVersionProbe ProbeInstalledVersion(const std::wstring& productPath) {
    InstalledVersionProbe probe{JoinInstalledExePath(GetSpecialFolderPath(platform::kCsidlProgramFiles), productPath),
                                false, {}, L"0"};
    // The product path is written with backslashes; the file system may want
    // its own separator.
    std::replace(probe.path.begin(), probe.path.end(), L'\\', static_cast<wchar_t>(wxFILE_SEP_PATH));
    probe.found = FileExists(probe.path);
    // Leaves with the preset "0" and an empty fileVersion.
    if (!probe.found) return probe;
    probe.fileVersion = GetFileVersionString(probe.path);
    probe.version = ReduceFileVersion(probe.fileVersion);
    return probe;
}
