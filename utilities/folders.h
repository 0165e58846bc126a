// The path of a shell special folder.
#pragma once

#include <string>

// The folder's path, or the empty text when the system cannot name it.
std::wstring GetSpecialFolderPath(int csidl);
