// The brand read from the program's own file name, which whoever hands the
// program out chooses freely.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/brand.h"
#include "utilities/mfc/stdstring.h"
#include "tests/support/fuzz_support.h"

// Input: one byte per character, or with a first byte of 1 UTF-16 code units
// (little-endian) so that any character, lone surrogates included, can occur.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring name;
    if (size > 0 && data[0] == 1) {
        for (size_t i = 1; i + 1 < size; i += 2) name += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    } else {
        for (size_t i = 0; i < size; ++i) name += static_cast<wchar_t>(data[i]);
    }

    const std::optional<std::wstring> found = BrandFromAppName(name);
    if (!found) return 0;
    const std::wstring& brand = *found;
    Check(!brand.empty());

    // A brand is a piece of the file name in front of the base name, already in
    // upper case, and never holds a folder.
    Check(brand.size() < name.size());
    Check(brand.find_first_of(L"/\\") == std::wstring::npos);
    Check(CStdStringW(brand).MakeUpper() == brand);
    CStdStringW lowered(name), loweredBrand(brand);
    lowered.MakeLower();
    loweredBrand.MakeLower();
    Check(lowered.Find((loweredBrand + L"vlqdownloader").c_str()) >= 0);

    Check(BrandFromAppName(name) == found);
    return 0;
}
