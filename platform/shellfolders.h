// Stand-in for the shell's special-folder lookup.
#pragma once

#include <string>

namespace platform {

constexpr int kCsidlProgramFiles = 38;

// Fills `path` with the folder's path and returns true, or returns false when
// the folder cannot be named. Never creates the folder.
bool GetSpecialFolderPath(int csidl, std::wstring& path);

}  // namespace platform
