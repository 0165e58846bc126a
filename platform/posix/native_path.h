// The file-system name of a program path (wide text) on this system: its
// UTF-8 bytes.
#pragma once

#include <string>

namespace platform {

std::string NativePath(const std::wstring& path);

}  // namespace platform
