// Separator-delimited text as the program takes it apart: web-service replies,
// version texts and operating-system minimums all come from outside.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

#include "utilities/mfc/stdstring.h"
#include "tests/support/fuzz_support.h"

namespace {

// The fields as a reader of the format would cut them, independently of the
// library: split at every separator, then trim white space at both ends.
std::vector<std::wstring> ExpectedFields(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        const size_t stop = text.find(separator, start);
        std::wstring field = text.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        size_t first = 0;
        while (first < field.size() && std::iswspace(static_cast<wint_t>(field[first]))) ++first;
        size_t last = field.size();
        while (last > first && std::iswspace(static_cast<wint_t>(field[last - 1]))) --last;
        fields.push_back(field.substr(first, last - first));
        if (stop == std::wstring::npos) return fields;
        start = stop + 1;
    }
}

int Int32At(const uint8_t* data) {
    return static_cast<int>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                            static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
}

}  // namespace

// Input: the separator byte, two 32-bit numbers for the substring operations,
// then the text as UTF-16 code units, little-endian (lone surrogates included).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const char separator = static_cast<char>(data[0]);
    const int first = Int32At(data + 1);
    const int count = Int32At(data + 5);
    std::wstring text;
    for (size_t i = 9; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);

    const std::vector<std::wstring> expected = ExpectedFields(text, static_cast<wchar_t>(static_cast<uint8_t>(separator)));
    std::vector<CStdStr<wchar_t>> list{CStdStr<wchar_t>(L"stale")};
    SplitString(text, list, separator);
    Check(list.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        Check(list[i] == expected[i]);
        // Each field read alone costs a pass over the text: the first ones are enough.
        if (i < 64) Check(GetStringField(text, static_cast<int>(i), separator) == expected[i]);
    }
    Check(GetStringField(text, static_cast<int>(expected.size()), separator).empty());
    Check(GetStringField(text, -1, separator).empty());
    Check(GetStringField(text, first, separator) ==
          (first >= 0 && static_cast<size_t>(first) < expected.size() ? expected[static_cast<size_t>(first)]
                                                                      : std::wstring()));

    // Substrings clamp every position and count into the text.
    const CStdStr<wchar_t> whole(text);
    const long long length = static_cast<long long>(text.size());
    const long long from = first < 0 ? 0 : first;
    const long long taken = count < 0 ? 0 : count;
    const std::wstring mid = from >= length ? std::wstring() : text.substr(static_cast<size_t>(from),
                                                                           static_cast<size_t>(std::min(taken, length - from)));
    Check(whole.Mid(first, count) == mid);
    const long long left = count < 0 ? 0 : std::min<long long>(count, length);
    Check(whole.Left(count) == text.substr(0, static_cast<size_t>(left)));
    Check(whole.Right(count) == text.substr(static_cast<size_t>(length - left)));
    return 0;
}
