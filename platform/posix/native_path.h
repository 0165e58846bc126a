// The one spelling of file names on this system: UTF-8, whatever the locale,
// both ways. A lone surrogate that wide text may hold is spelt as the three
// bytes of its value, so that no two program paths name the same file.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The bytes the file system is given for a program path.
std::string NativePathBytes(const std::wstring& path);

// A path the system names (the environment, say) as program text; nothing
// when the bytes are not UTF-8 as NativePathBytes writes it.
std::optional<std::wstring> WideFromNativePath(const std::string& bytes);

}  // namespace platform
