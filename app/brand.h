// Which reseller's brand a copy of the downloader carries, from its name.
#pragma once

#include <string>

// The text in front of the first occurrence of the downloader's base name in the
// file-name part of `appName`, ignoring letter case, in upper case. `found` is
// false, and the brand empty, when the base name is absent or nothing precedes it.
std::wstring BrandFromAppName(const std::wstring& appName, bool& found);
