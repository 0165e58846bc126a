// String values and the size the registry stores for each: UTF-16 units, the
// terminating null included, 2 bytes each.
#pragma once

#include <cstdint>

struct RegistryStringCase {
    const char* label;
    const wchar_t* value;
    uint32_t storedBytes;
};

inline constexpr RegistryStringCase kRegistryStringCases[] = {
    {"Empty", L"", 2},
    {"ABC", L"ABC", 8},
    {"Brand", L"ACME", 10},
    {"NonAscii", L"Gr\u00fc\u00dfe", 12},
    {"Spaces", L" a b ", 12},
};
