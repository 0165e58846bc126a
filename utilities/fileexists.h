// Whether a file or folder is there: the installed-version probe asks before
// it reads a version.
#pragma once

#include <string>

// True for an existing file or an existing directory (a link counts as what
// it leads to).
bool FileExists(const std::wstring& path);
