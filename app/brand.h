// Which reseller's brand a copy of the downloader carries, from its name.
#pragma once

#include <optional>
#include <string>

// The text in front of the first occurrence of the downloader's base name in the
// file-name part of `appName`, ignoring letter case, in upper case; nothing when
// the base name is absent or nothing precedes it.
std::optional<std::wstring> BrandFromAppName(const std::wstring& appName);
