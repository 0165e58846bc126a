// The running system's version, the word size and the Wine test, as the Windows
// backend reports them under Wine's default prefix (Windows 7 SP1, 64-bit), and
// the minimum-system test that is built on them.
#include <gtest/gtest.h>

#include <string>

#include "platform/osversion.h"
#include "tests/tables/osversion_cases.h"
#include "utilities/osversion.h"
#include "utilities/wine.h"

namespace {

TEST(WineOsVersion, RtlGetVersionIsFoundAndFillsTheRecord) {
    const platform::RtlGetVersionFn rtlGetVersion = platform::FindRtlGetVersion();
    ASSERT_NE(rtlGetVersion, nullptr);

    platform::OsVersionInfoEx info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_EQ(rtlGetVersion(&info), 0);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.wServicePackMajor, 1u);
    EXPECT_EQ(info.dwPlatformId, 2u);  // the NT family
    EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 1");
}

// The system's own call, made to report failure once it has filled the record.
int32_t SystemCallThatFails(platform::OsVersionInfoEx* info) {
    platform::FindRtlGetVersion()(info);
    return static_cast<int32_t>(0xC0000001u);  // STATUS_UNSUCCESSFUL
}

TEST(WineOsVersion, OnlyANativeCallThatAnswersMeetsAMinimum) {
    const platform::RtlGetVersionFn system = platform::FindRtlGetVersion();
    ASSERT_NE(system, nullptr);
    for (const wchar_t* minimum : kMinimumsEverySystemMeets) {
        const std::wstring text(minimum);
        SCOPED_TRACE('"' + std::string(text.begin(), text.end()) + '"');
        EXPECT_TRUE(ReportedSystemMeetsMinimum(system, ParseOSMinimum(minimum)));
        EXPECT_TRUE(IsOSAtLeast(minimum));
        EXPECT_FALSE(ReportedSystemMeetsMinimum(&SystemCallThatFails, ParseOSMinimum(minimum)));
        EXPECT_FALSE(ReportedSystemMeetsMinimum(nullptr, ParseOSMinimum(minimum)));
    }
    EXPECT_TRUE(ReportedSystemMeetsWindowsVersion(system, 6, 1, 1));
    EXPECT_FALSE(ReportedSystemMeetsWindowsVersion(&SystemCallThatFails, 0, 0, 0));
    EXPECT_FALSE(ReportedSystemMeetsWindowsVersion(nullptr, 0, 0, 0));
}

TEST(WineOsVersion, WineIsRecognisedByItsExport) {
    EXPECT_TRUE(platform::HasWineVersionExport());
    EXPECT_TRUE(IsRunningOnWine());
}

TEST(WineOsVersion, TheSystemIs64Bit) {
    EXPECT_TRUE(platform::Is64BitSystem());
    EXPECT_TRUE(Is64BitOS());
}

struct MinimumCase {
    const wchar_t* minimum;
    bool met;
};

// Wine reports 64-bit Windows 7 with Service Pack 1 (6.1, SP 1).
constexpr MinimumCase kMinimumCases[] = {
    {L"", true},           {L"6,1", true},        {L"6,1,1", true},      {L"6,2", false},
    {L"6,1,2", false},     {L"6,0,9", true},      {L"6,1,1,64", true},   {L"6,1,0,128", false},
    {L"10,0,0,64", false}, {L"6 , 1 , 1", true},  {L"-1", false},
};

TEST(WineOsVersion, MinimumsFollowTheVersionWineReports) {
    for (const MinimumCase& c : kMinimumCases) {
        const std::wstring text(c.minimum);
        SCOPED_TRACE('"' + std::string(text.begin(), text.end()) + '"');
        EXPECT_EQ(IsOSAtLeast(c.minimum), c.met);
    }
}

}  // namespace
