// Reading the version numbers the update check compares: as wcstod reads them
// in the classic locale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/narrow.h"
#include "update/versionnumber.h"

namespace {

using rig::Narrow;

struct NumberCase {
    const wchar_t* text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << '"' << Narrow(c.text) << '"'; }

class ReadVersionNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadVersionNumberTable, ReadsLikeWcstodInTheClassicLocale) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ReadVersionNumber(c.text), c.value);
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadVersionNumberTable,
    ::testing::Values(
        NumberCase{L"5.2", 5.2}, NumberCase{L"5.10", 5.1}, NumberCase{L"2", 2.0}, NumberCase{L"2.0", 2.0},
        // A comma is no decimal point in the classic locale, whatever the user's locale says.
        NumberCase{L"5,2", 5.0},
        // Reading stops at the first character that cannot continue the number.
        NumberCase{L"5.2.3.4", 5.2}, NumberCase{L"5.2 beta", 5.2}, NumberCase{L"7abc", 7.0},
        NumberCase{L"5.", 5.0}, NumberCase{L".5", 0.5}, NumberCase{L"5\u00e92", 5.0},
        // Nothing that starts a number.
        NumberCase{L"", 0.0}, NumberCase{L"abc", 0.0}, NumberCase{L"v5.2", 0.0}, NumberCase{L".", 0.0},
        NumberCase{L"-", 0.0}, NumberCase{L"+-5", 0.0}, NumberCase{L"--5", 0.0}, NumberCase{L"\u0665", 0.0},
        NumberCase{L" ", 0.0},
        // Leading white space of every classic kind is skipped; a blank after the sign is not.
        NumberCase{L"  5.2", 5.2}, NumberCase{L"\t\n\v\f\r5.2", 5.2}, NumberCase{L"- 5", 0.0},
        NumberCase{L"\u00a05.2", 0.0},
        // Signs.
        NumberCase{L"-1.5", -1.5}, NumberCase{L"+1.5", 1.5}, NumberCase{L" -0.5", -0.5},
        // Exponents, and what is left when one is incomplete.
        NumberCase{L"5e1", 50.0}, NumberCase{L"5E+1", 50.0}, NumberCase{L"25e-1", 2.5}, NumberCase{L"5e", 5.0},
        NumberCase{L"5e+", 5.0}, NumberCase{L"5e-x", 5.0}, NumberCase{L".5e1", 5.0},
        // Out of range: infinity above, zero below.
        NumberCase{L"1e400", kInf}, NumberCase{L"-1e400", -kInf}, NumberCase{L"1e-400", 0.0},
        NumberCase{L"0.000001e-320", 0.0}, NumberCase{L"12345e99999999999999999999", kInf},
        NumberCase{L"0.0e999", 0.0}, NumberCase{L"0x1p99999", kInf}, NumberCase{L"0x0.0001p-1080", 0.0},
        // Hexadecimal numbers, and a "0x" that is only a zero.
        NumberCase{L"0x1A", 26.0}, NumberCase{L"0X.8", 0.5}, NumberCase{L"0x1p3", 8.0}, NumberCase{L"0x", 0.0},
        NumberCase{L"0xg", 0.0}, NumberCase{L"0xinf", 0.0},
        // Infinity in its spellings.
        NumberCase{L"inf", kInf}, NumberCase{L"INFINITY", kInf}, NumberCase{L"-Inf", -kInf},
        NumberCase{L"infinit", kInf}));

TEST(ReadVersionNumber, NotANumberSpellings) {
    for (const wchar_t* text : {L"nan", L"NaN", L"-nan", L"nan(123)", L"  NAN"})
        EXPECT_TRUE(std::isnan(ReadVersionNumber(text))) << Narrow(text);
}

}  // namespace
