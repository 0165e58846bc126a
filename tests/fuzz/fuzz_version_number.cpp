// The version texts the update check compares come from the update-info file
// and the installed product's version resource: read here against glibc's
// wcstod in the classic locale, which rounds correctly, bit for bit.
#include <locale.h>
#include <wchar.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/fuzz_support.h"
#include "update/versionnumber.h"

namespace {

// Every byte picks one of the characters a number is made of, or one that
// ends it, so that the inputs spend their length on numbers.
const char kAlphabet[] = "0123456789012345678901234567890123456789.eEpPxX+-abcdfABCDFinftyINFTYINan()_ \t\n#,";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    std::wstring text;
    for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(kAlphabet[data[i] % (sizeof kAlphabet - 1)]);

    const double read = ReadVersionNumber(text);
    const double expected = wcstod_l(text.c_str(), nullptr, classic);
    uint64_t a, b;
    std::memcpy(&a, &read, sizeof a);
    std::memcpy(&b, &expected, sizeof b);
    Check(a == b || (std::isnan(read) && std::isnan(expected)));
    return 0;
}
