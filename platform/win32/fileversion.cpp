#include "platform/win32/windows_api.h"

#include <winver.h>

#include "platform/fileversion.h"

namespace platform {

uint32_t GetFileVersionInfoSize(const wchar_t* path) {
    DWORD ignored = 0;
    return ::GetFileVersionInfoSizeW(path, &ignored);
}

bool GetFileVersionInfo(const wchar_t* path, uint32_t size, void* block) {
    return ::GetFileVersionInfoW(path, 0, size, block) != FALSE;
}

bool VerQueryValue(const void* block, const wchar_t* subBlock, const void** value, uint32_t* length) {
    void* found = nullptr;
    UINT foundLength = 0;
    if (!::VerQueryValueW(block, subBlock, &found, &foundLength)) return false;
    *value = found;
    *length = foundLength;
    return true;
}

}  // namespace platform
