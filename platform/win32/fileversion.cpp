#include "platform/win32/windows_api.h"

#include <winver.h>

#include <algorithm>

#include "base/encoding.h"
#include "platform/fileversion.h"
#include "platform/versiontree.h"

namespace platform {

uint32_t GetFileVersionInfoSize(const wchar_t* path) {
    DWORD ignored = 0;
    return ::GetFileVersionInfoSizeW(path, &ignored);
}

bool GetFileVersionInfo(const wchar_t* path, uint32_t size, void* block) {
    // The smallest copy that still holds the root node's header, as the POSIX
    // stand-in takes it.
    constexpr uint32_t kMinBlockSize = 6;
    if (block == nullptr || size < kMinBlockSize || !::GetFileVersionInfoW(path, 0, size, block)) return false;
    // VerQueryValue learns the block's extent from the root node alone, and
    // the system copies a shortened block as it is: the copy must say it is short.
    if (VersionBlockLength(block) > size) {
        base::WriteLe16(static_cast<uint8_t*>(block), static_cast<uint16_t>(size));
    }
    return true;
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
    if (!FindVersionValue(static_cast<const uint8_t*>(block), VersionBlockLength(block), base::Utf16FromWide(subBlock),
                          &walked, &reach) ||
        walked != found)
        return false;
    *value = found;
    *length = std::min<uint32_t>(foundLength, reach);
    return true;
}

}  // namespace platform
