// The FileVersion text of a file's version resource.
#pragma once

#include <string>

// The FileVersion text in the first language of the file's version resource,
// or the empty text.
std::wstring GetFileVersionString(const std::wstring& path);
