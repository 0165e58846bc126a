#include "utilities/fileversion.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include <wx/filefn.h>

#include "platform/fileversion.h"

namespace {

// Wide text from UTF-16 units, up to the first null or `units`, whichever
// comes first. Lone surrogates become U+FFFD where wide text is UTF-32.
std::wstring FromUtf16(const void* value, uint32_t units) {
    std::vector<char16_t> text(units);
    if (units != 0) std::memcpy(text.data(), value, units * sizeof(char16_t));
    std::wstring result;
    for (uint32_t i = 0; i < units && text[i] != 0; ++i) {
        const char32_t unit = text[i];
        if constexpr (sizeof(wchar_t) == 2) {
            result.push_back(static_cast<wchar_t>(unit));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            result.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            result.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            result.push_back(static_cast<wchar_t>(unit));
        }
    }
    return result;
}

}  // namespace

bool FileExists(const std::wstring& path) { return wxFileExists(path) || wxDirExists(path); }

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
    const unsigned language = entry[0] | (entry[1] << 8);
    const unsigned codePage = entry[2] | (entry[3] << 8);

    wchar_t subBlock[64];
    std::swprintf(subBlock, sizeof subBlock / sizeof subBlock[0], L"\\StringFileInfo\\%04X%04X\\FileVersion",
                  language, codePage);
    if (!platform::VerQueryValue(block.data(), subBlock, &value, &length)) return std::wstring();
    return FromUtf16(value, length);
}
