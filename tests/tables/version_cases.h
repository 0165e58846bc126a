// The version fixtures (tests/fixtures/version/<fixture>.rc, each built as a
// 64-bit and a 32-bit PE file), the FileVersion text each one gives (the text in
// the first language of the translation table, empty when there is none) and
// the installed version that text reduces to.
#pragma once

struct VersionCase {
    const char* fixture;
    const wchar_t* fileVersion;
    const wchar_t* installedVersion;
};

inline constexpr VersionCase kVersionCases[] = {
    {"dotted", L"5.2.3.4", L"5.2"},
    {"commas", L"5, 2, 3, 4", L"5.2"},
    {"single", L"7", L"7"},
    {"beta", L"5.1 beta", L"5.1 beta"},
    // Lower-case hexadecimal code page and upper-case key in the file.
    {"cyrillic", L"6.0.1.2", L"6.0"},
    // The translation table's first language wins, not the first table in the file.
    {"twolang", L"5.2.3.4", L"5.2"},
    // The value's stored length runs far past the block, and no null ends it:
    // what the value's node holds, and not a byte more.
    {"overlong", L"5.2.3.45", L"5.2"},
    // Resources, but no version resource.
    {"none", L"", L""},
};
