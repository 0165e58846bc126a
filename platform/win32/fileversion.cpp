#include "platform/win32/windows_api.h"

#include <winver.h>

#include <algorithm>

#include "platform/fileversion.h"
#include "platform/versiontree.h"

namespace platform {

uint32_t GetFileVersionInfoSize(const wchar_t* path) {
    DWORD ignored = 0;
    return ::GetFileVersionInfoSizeW(path, &ignored);
}

bool GetFileVersionInfo(const wchar_t* path, uint32_t size, void* block) {
    return ::GetFileVersionInfoW(path, 0, size, block) != FALSE;
}

bool VerQueryValue(const void* block, const wchar_t* subBlock, const void** value, uint32_t* length) {
    if (block == nullptr || subBlock == nullptr) return false;
    void* found = nullptr;
    UINT foundLength = 0;
    if (!::VerQueryValueW(block, subBlock, &found, &foundLength)) return false;
    // The system hands on the length the file stores, which may run past the
    // value's node and past the block itself; the same value found by a walk
    // that keeps every node inside its parent says how far it really reaches.
    const void* walked = nullptr;
    uint32_t reach = 0;
    if (!FindVersionValue(static_cast<const uint8_t*>(block), VersionBlockLength(block), ToUtf16(subBlock), &walked,
                          &reach) ||
        walked != found)
        return false;
    *value = found;
    *length = std::min<uint32_t>(foundLength, reach);
    return true;
}

}  // namespace platform
