// The version of the product the user already has.
#pragma once

#include <string>

// Major and minor number of the FileVersion ("5.1") of the product whose
// executable lies at `productPath` below Program Files ("\Maker\Product\x.exe"),
// "0" when the product is not installed, or the empty text when its executable
// carries no version text.
std::wstring GetInstalledVersion(const std::wstring& productPath);

// GetInstalledVersion, with where it looked and what it found there.
struct InstalledVersionProbe {
    std::wstring path;         // the executable's path, as the file system was asked for it
    bool found;                // something is there (FileExists)
    std::wstring fileVersion;  // its FileVersion text, when found
    std::wstring version;      // what GetInstalledVersion gives
};
InstalledVersionProbe ProbeInstalledVersion(const std::wstring& productPath);

// `productPath` below `programFiles`, with the folder's trailing backslashes
// and then its trailing slashes removed so that exactly the separator that
// begins the product path joins them.
std::wstring JoinInstalledExePath(const std::wstring& programFiles, const std::wstring& productPath);

// A FileVersion text reduced to "major.minor" (commas count as points, fields
// trimmed); a text with fewer than two fields is returned with its commas
// turned into points.
std::wstring ReduceFileVersion(const std::wstring& fileVersion);
