// Stand-ins for the version-resource calls. The block handed out by
// GetFileVersionInfo holds the file's VS_VERSIONINFO resource as stored in the
// file (UTF-16LE texts), so VerQueryValue walks the same tree on every platform.
#pragma once

#include <cstdint>

namespace platform {

// Size of the version block of the file, 0 when it has none (or is unreadable).
uint32_t GetFileVersionInfoSize(const wchar_t* path);

// Copies at most `size` bytes of the version block into `block`.
bool GetFileVersionInfo(const wchar_t* path, uint32_t size, void* block);

// Looks up a sub-block such as "\VarFileInfo\Translation" or
// "\StringFileInfo\040904B0\FileVersion". On success `value` points into the
// block and `length` is the value's length: bytes for binary values, UTF-16
// units (terminating null included when stored) for text values. Text values
// are UTF-16 code units (char16_t).
bool VerQueryValue(const void* block, const wchar_t* subBlock, const void** value, uint32_t* length);

}  // namespace platform
