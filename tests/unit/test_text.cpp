// The conversions between bytes and wide text that are not tested through
// their one caller's table (the UTF-8 body, the service reply).
#include <gtest/gtest.h>

#include <string>

#include "utilities/text.h"

namespace {

struct DetectedCase {
    const char* name;
    std::string bytes;
    std::wstring text;
};

std::ostream& operator<<(std::ostream& os, const DetectedCase& c) { return os << c.name; }

class DetectedTable : public ::testing::TestWithParam<DetectedCase> {};

// What the INI reader will see of the temporary copy decides whether the copy is made.
TEST_P(DetectedTable, ReadsAsTheToolkitsIniClassReadsAFile) {
    EXPECT_EQ(WideFromDetected(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DetectedTable,
    ::testing::Values(DetectedCase{"ascii", "[SETUP]\r\nA=1", L"[SETUP]\r\nA=1"},
                      DetectedCase{"utf8", "caf\xc3\xa9", L"caf\u00e9"},
                      DetectedCase{"utf8_mark_dropped", "\xef\xbb\xbf" "A=1", L"A=1"},
                      DetectedCase{"utf16le_mark", std::string("\xff\xfe" "A\0=\0" "1\0", 8), L"A=1"},
                      DetectedCase{"not_utf8_is_latin1", "caf\xe9", L"caf\u00e9"},
                      DetectedCase{"empty", "", L""}),
    [](const ::testing::TestParamInfo<DetectedCase>& info) { return std::string(info.param.name); });

TEST(LibcText, CarriesAsciiBothWaysAndStopsAtAZeroByte) {
    EXPECT_EQ(WideFromLibc("updates.tessaloom.example"), L"updates.tessaloom.example");
    EXPECT_EQ(WideFromLibc(std::string("a\0b", 3)), L"a");
    EXPECT_EQ(WideFromLibc(""), L"");
    EXPECT_EQ(LibcFromWide(L"/dl/info.ini?p=17%20x"), "/dl/info.ini?p=17%20x");
    EXPECT_EQ(LibcFromWide(L""), "");
}

}  // namespace
