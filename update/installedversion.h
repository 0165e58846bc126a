// The version of the product the user already has.
#pragma once

#include <string>

// Major and minor number of the installed product's FileVersion ("5.1"), "0"
// when the product is not installed, or the empty text when its executable
// carries no version text.
std::wstring GetInstalledVersion();

// The installed executable's path below `programFiles`, with the folder's
// trailing backslashes and then its trailing slashes removed so that exactly
// the separator of the product path joins them.
std::wstring JoinInstalledExePath(const std::wstring& programFiles);

// A FileVersion text reduced to "major.minor" (commas count as points, fields
// trimmed); a text with fewer than two fields is returned with its commas
// turned into points.
std::wstring ReduceFileVersion(const std::wstring& fileVersion);
