// File tests and the FileVersion text of a file's version resource.
#pragma once

#include <string>

// True for an existing file or an existing directory.
bool FileExists(const std::wstring& path);

// The FileVersion text in the first language of the file's version resource,
// or the empty text.
std::wstring GetFileVersionString(const std::wstring& path);
