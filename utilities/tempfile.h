// Names for temporary files, and the Wine test the naming consults.
#pragma once

#include <string>

// A path in the temporary folder, "<folder>/qztNNNNN.<extension>", whose file did
// not exist; the file is created empty and owner-only so that nobody can plant
// a file or link at the name before the caller opens it. Empty when no name is free.
std::wstring MakeTempFileName(const wchar_t* extension);

// Whether the program runs under the Wine compatibility layer (asked once per process).
bool IsRunningOnWine();
