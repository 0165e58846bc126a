// Names for temporary files (under Wine, where a host folder needs Wine's
// drive in front: utilities/wine.h).
#pragma once

#include <string>

// A path in the temporary folder, "<folder>/qztNNNNN.<extension>", whose file did
// not exist; the file is created empty and owner-only so that nobody can plant
// a file or link at the name before the caller opens it. Empty when no name is
// free or the folder takes no new file.
std::wstring MakeTempFileName(const wchar_t* extension);

// The folder part of temporary names, from the folder the toolkit reports: under
// Wine a Unix path (one starting with "/") gets Wine's "z:" drive in front, a
// Windows path is left as it is; then trailing "/" and after them trailing "\"
// are removed.
std::wstring TempNameFolder(const std::wstring& reportedFolder, bool runningOnWine);

// The folder MakeTempFileName uses at this moment.
std::wstring TempFileFolder();
