// The minimum-operating-system test against a range of Windows versions.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/osversion.h"
#include "tests/tables/osversion_cases.h"
#include "utilities/osversion.h"

namespace {

// Columns of the table below.
const std::array<SystemVersion, 7> kSystems = {{
    {5, 1, 0, 32},   // Windows XP, 32-bit
    {5, 1, 3, 64},   // Windows XP SP3, 64-bit
    {6, 0, 2, 64},   // Vista SP2
    {6, 1, 0, 64},   // Windows 7
    {6, 1, 1, 64},   // Windows 7 SP1
    {6, 2, 0, 64},   // Windows 8
    {10, 0, 0, 64},  // Windows 10
}};

struct MinimumCase {
    const wchar_t* minimum;
    // Matched to kSystems by position, so adding or moving a system there means changing each row
    // of the table in the same way.
    std::array<bool, 7> met;  // XP32, XP SP3, Vista SP2, 7, 7 SP1, 8, 10
};

// Copies each wide character into a char, which is enough because the minimums in the table are
// plain ASCII.
std::ostream& operator<<(std::ostream& os, const MinimumCase& c) {
    const std::wstring w(c.minimum);
    return os << '"' << std::string(w.begin(), w.end()) << '"';
}

class MinimumTable : public ::testing::TestWithParam<MinimumCase> {};

// Parses the minimum once and holds it against each system in turn; a mismatch reports its column
// and the loop goes on.
TEST_P(MinimumTable, MetExactlyByTheExpectedSystems) {
    const MinimumCase& c = GetParam();
    const OSMinimum minimum = ParseOSMinimum(c.minimum);
    for (size_t i = 0; i < kSystems.size(); ++i)
        EXPECT_EQ(SystemMeetsMinimum(kSystems[i], minimum), c.met[i]) << "system column " << i;
}

// One-letter names keep the rows narrow enough to read as columns.
constexpr bool T = true;
constexpr bool F = false;

// Major, minor and service pack are compared in that order, and a later field matters only when
// the earlier ones are equal: "6,1,2" refuses Windows 7 SP1 but accepts Windows 8 with service
// pack 0. The bits are a separate condition that a newer version does not make up for, so
// "6,1,0,128" refuses even Windows 10. "abc" reads as major 0, which each system exceeds, and "-1"
// as 65535, which none reaches.
INSTANTIATE_TEST_SUITE_P(
    Minimums, MinimumTable,
    ::testing::Values(
        MinimumCase{L"", {T, T, T, T, T, T, T}},
        MinimumCase{L"5,1", {T, T, T, T, T, T, T}},
        MinimumCase{L"5,1,1", {F, T, T, T, T, T, T}},
        MinimumCase{L"5,1,0,64", {F, T, T, T, T, T, T}},
        MinimumCase{L"5,2", {F, F, T, T, T, T, T}},
        MinimumCase{L"6,0,3", {F, F, F, T, T, T, T}},
        MinimumCase{L"6,1", {F, F, F, T, T, T, T}},
        MinimumCase{L"6,1,1", {F, F, F, F, T, T, T}},
        MinimumCase{L"6,1,2", {F, F, F, F, F, T, T}},
        MinimumCase{L"10,0,0,64", {F, F, F, F, F, F, T}},
        MinimumCase{L"10,0,1", {F, F, F, F, F, F, F}},
        MinimumCase{L"6,1,0,128", {F, F, F, F, F, F, F}},
        MinimumCase{L" 6 , 2 ", {F, F, F, F, F, T, T}},
        // The conversion stops at the point: 6.1 asks for 6 with the default minor 1,
        // 10.0 for 10.1.
        MinimumCase{L"6.1", {F, F, F, T, T, T, T}},
        MinimumCase{L"10.0", {F, F, F, F, F, F, F}},
        MinimumCase{L"abc", {T, T, T, T, T, T, T}},
        MinimumCase{L"-1", {F, F, F, F, F, F, F}},
        // Only the low 16 bits count: 65542 is 6.
        MinimumCase{L"65542,2", {F, F, F, F, F, T, T}},
        MinimumCase{L",,,", {T, T, T, T, T, T, T}},
        MinimumCase{L"10,0,0,64,9", {F, F, F, F, F, F, T}}));

struct ParseCase {
    const wchar_t* text;
    // Sixteen bits wide, so an expected value is written as it looks after the cut: 65535 for the
    // text "-1".
    uint16_t major, minor, servicePack, bits;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    const std::wstring w(c.text);
    return os << '"' << std::string(w.begin(), w.end()) << '"';
}

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// Compares field by field, so a failure names the field that was read wrongly.
TEST_P(ParseTable, ReadsEachField) {
    const ParseCase& c = GetParam();
    const OSMinimum m = ParseOSMinimum(c.text);
    EXPECT_EQ(m.major, c.major);
    EXPECT_EQ(m.minor, c.minor);
    EXPECT_EQ(m.servicePack, c.servicePack);
    EXPECT_EQ(m.bits, c.bits);
}

// An empty field keeps its default from 5, 1, 0, 32, but a field without a leading number becomes
// 0, as "--7" shows. The cut to 16 bits comes after the clamp: 99999999999 becomes 2147483647,
// whose low half is 65535, and -99999999999 becomes -2147483648, whose low half is 0.
INSTANTIATE_TEST_SUITE_P(Texts, ParseTable,
                         ::testing::Values(ParseCase{L"", 5, 1, 0, 32}, ParseCase{L" 6 , 2 ", 6, 2, 0, 32},
                                           ParseCase{L",,3", 5, 1, 3, 32}, ParseCase{L"1,2,3,4,5", 1, 2, 3, 4},
                                           ParseCase{L"-1", 65535, 1, 0, 32}, ParseCase{L"+7x,8", 7, 8, 0, 32},
                                           ParseCase{L"--7", 0, 1, 0, 32}, ParseCase{L"10.0", 10, 1, 0, 32},
                                           ParseCase{L"65536", 0, 1, 0, 32},
                                           // Past the int range the run-time conversion clamps.
                                           ParseCase{L"99999999999", 65535, 1, 0, 32},
                                           ParseCase{L"-99999999999", 0, 1, 0, 32}));

// Stand-ins for the native version call: both fill the record as Windows 10
// (10.0, service pack 9) would, when it has the size of the extended record;
// the second then reports failure.
int32_t ReportsWindows10(platform::OsVersionInfoEx* info) {
    // The caller has to set the size before the call. With another size the record stays unfilled
    // and the negative status reports failure.
    if (info->dwOSVersionInfoSize != sizeof(platform::OsVersionInfoEx)) return -1;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->wServicePackMajor = 9;
    return 0;
}

int32_t FillsTheRecordButFails(platform::OsVersionInfoEx* info) {
    // Fills the record first, so code that ignored the status would see a valid Windows 10 and
    // wrongly accept the minimum.
    ReportsWindows10(info);
    // The top bit is set, so the value is negative as an int32_t, which is how an NTSTATUS marks
    // an error.
    return static_cast<int32_t>(0xC0000001u);  // STATUS_UNSUCCESSFUL
}

struct NativeCallCase {
    const char* name;
    // Null stands for a system on which the function cannot be found.
    platform::RtlGetVersionFn call;
    bool meets;
};

// GoogleTest's own printing hook, used here so that a failure shows the name and not the bytes of
// the function pointer.
void PrintTo(const NativeCallCase& c, std::ostream* os) { *os << c.name; }

class NativeVersionCall : public ::testing::TestWithParam<NativeCallCase> {};

TEST_P(NativeVersionCall, OnlyASystemThatAnswersMeetsAMinimum) {
    const NativeCallCase& c = GetParam();
    for (const wchar_t* minimum : kMinimumsEverySystemMeets) {
        const std::wstring text(minimum);
        SCOPED_TRACE('"' + std::string(text.begin(), text.end()) + '"');
        EXPECT_EQ(ReportedSystemMeetsMinimum(c.call, ParseOSMinimum(minimum)), c.meets);
    }
    // Version 0.0 asks for nothing, so a false here can only come from the call being missing or
    // failing.
    EXPECT_EQ(ReportedSystemMeetsWindowsVersion(c.call, 0, 0, 0), c.meets);
    EXPECT_EQ(ReportedSystemMeetsWindowsVersion(c.call, 10, 0, 9), c.meets);
}

INSTANTIATE_TEST_SUITE_P(Calls, NativeVersionCall,
                         ::testing::Values(NativeCallCase{"Answers", &ReportsWindows10, true},
                                           NativeCallCase{"Missing", nullptr, false},
                                           NativeCallCase{"Fails", &FillsTheRecordButFails, false}),
                         [](const ::testing::TestParamInfo<NativeCallCase>& info) { return info.param.name; });

}  // namespace
