#include "utilities/fileversion.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/encoding.h"
#include "platform/fileversion.h"

namespace {

// Wide text from UTF-16 units, up to the first null or `units`, whichever
// comes first (base::WideFromUtf16).
std::wstring FromUtf16(const void* value, uint32_t units) {
    std::vector<char16_t> text(units);
    if (units != 0) std::memcpy(text.data(), value, units * sizeof(char16_t));
    size_t length = 0;
    while (length < units && text[length] != 0) ++length;
    return base::WideFromUtf16(text.data(), length);
}

}  // namespace

std::wstring GetFileVersionString(const std::wstring& path) {
    const uint32_t size = platform::GetFileVersionInfoSize(path.c_str());
    if (size == 0) return std::wstring();
    std::vector<uint8_t> block(size);
    if (!platform::GetFileVersionInfo(path.c_str(), size, block.data())) return std::wstring();

    const void* value = nullptr;
    uint32_t length = 0;
    if (!platform::VerQueryValue(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return std::wstring();
    // The entry is stored little-endian: language in the low half, code page in the high half.
    const auto* entry = static_cast<const uint8_t*>(value);
    const unsigned language = base::ReadLe16(entry);
    const unsigned codePage = base::ReadLe16(entry + 2);

    wchar_t subBlock[64];
    std::swprintf(subBlock, sizeof subBlock / sizeof subBlock[0], L"\\StringFileInfo\\%04X%04X\\FileVersion",
                  language, codePage);
    if (!platform::VerQueryValue(block.data(), subBlock, &value, &length)) return std::wstring();
    return FromUtf16(value, length);
}
