// Whether the offered version is newer than the installed one: a comparison
// of decimal numbers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/narrow.h"
#include "update/updatecheck.h"

namespace {

using rig::Narrow;

struct CompareCase {
    const wchar_t* installed;
    const wchar_t* offered;
    bool newer;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c) {
    return os << Narrow(c.installed) << " -> " << Narrow(c.offered);
}

class IsNewerVersionTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(IsNewerVersionTable, ComparesAsDecimalNumbers) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(IsNewerVersion(c.installed, c.offered), c.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IsNewerVersionTable,
    ::testing::Values(
        CompareCase{L"0", L"5.2", true}, CompareCase{L"5.1", L"5.2", true}, CompareCase{L"5.2", L"5.2", false},
        CompareCase{L"5.3", L"5.2", false},
        // Numeric, not field by field.
        CompareCase{L"5.10", L"5.9", true}, CompareCase{L"5.9", L"5.10", false},
        CompareCase{L"2", L"2.0", false}, CompareCase{L"2.0", L"2", false},
        CompareCase{L"5", L"5,2", false}, CompareCase{L"4.9", L"5,2", true},
        // An empty installed version is 0; an offered text that is no number is 0 too.
        CompareCase{L"", L"5.2", true}, CompareCase{L"", L"", false}, CompareCase{L"", L"abc", false},
        CompareCase{L"abc", L"0.1", true}, CompareCase{L"5.2", L"", false},
        CompareCase{L" 5.1", L"  5.2", true}, CompareCase{L"5.2", L"\t5.2", false},
        CompareCase{L"49.9", L"5e1", true}, CompareCase{L"50", L"5e1", false}, CompareCase{L"1e308", L"1e400", true},
        CompareCase{L"1e400", L"1e401", false}, CompareCase{L"1e-400", L"1e-300", true},
        CompareCase{L"0", L"1e-400", false}, CompareCase{L"-1", L"0", true},
        // Not-a-number on either side never compares greater.
        CompareCase{L"nan", L"5.2", false}, CompareCase{L"5.2", L"nan", false}, CompareCase{L"nan", L"nan", false},
        CompareCase{L"nan", L"inf", false}));

}  // namespace
