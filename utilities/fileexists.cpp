/*
 * Whether something exists at a path, as the platform layer answers it.
 */
#include "utilities/fileexists.h"

#include "platform/files.h"

bool FileExists(const std::wstring& path) { return platform::IsFileOrFolder(path.c_str()); }
