// The running system as the POSIX stand-ins report it: 64-bit Windows 10.0
// (the Windows backend's report under Wine is tested in tests/wine).
#include <gtest/gtest.h>

#include "platform/osversion.h"
#include "utilities/osversion.h"

namespace {

TEST(RunningSystem, ThisPlatformReportsWindows10On64Bits) {
    EXPECT_TRUE(Is64BitOS());
    EXPECT_TRUE(IsWindowsVersionAtLeast(10, 0, 0));
    EXPECT_FALSE(IsWindowsVersionAtLeast(10, 0, 1));
    EXPECT_FALSE(IsWindowsVersionAtLeast(10, 1, 0));
    EXPECT_TRUE(IsOSVersionAtLeast(6, 1, 1, 64));
    EXPECT_FALSE(IsOSVersionAtLeast(6, 1, 1, 65));
    EXPECT_TRUE(IsOSAtLeast(L""));
    EXPECT_TRUE(IsOSAtLeast(L"10,0,0,64"));
    EXPECT_FALSE(IsOSAtLeast(L"10.0"));
    EXPECT_FALSE(IsOSAtLeast(L"6,1,0,128"));
}

TEST(RunningSystem, NativeCallFillsAsMuchAsTheSizeAnnounces) {
    const platform::RtlGetVersionFn call = platform::FindRtlGetVersion();
    ASSERT_NE(call, nullptr);

    platform::OsVersionInfoEx full{};
    full.dwOSVersionInfoSize = sizeof(full);
    // A marker: 0 afterwards proves that the call wrote this field, 7 that it did not.
    full.wServicePackMajor = 7;
    ASSERT_EQ(call(&full), 0);
    EXPECT_EQ(full.dwMajorVersion, 10u);
    EXPECT_EQ(full.dwMinorVersion, 0u);
    EXPECT_GT(full.dwBuildNumber, 10000u);
    EXPECT_EQ(full.dwPlatformId, 2u);
    EXPECT_EQ(full.wServicePackMajor, 0);
    EXPECT_EQ(full.dwOSVersionInfoSize, sizeof(full));

    // The basic record stops before the service-pack fields.
    platform::OsVersionInfoEx basic{};
    // The size of the Windows OSVERSIONINFOW record: five 4-byte numbers and 128 two-byte
    // characters, 20 + 256.
    basic.dwOSVersionInfoSize = 276;
    basic.wServicePackMajor = 7;
    ASSERT_EQ(call(&basic), 0);
    EXPECT_EQ(basic.dwMajorVersion, 10u);
    EXPECT_EQ(basic.wServicePackMajor, 7);

    platform::OsVersionInfoEx tooSmall{};
    // Too short for even the basic record, so the call reports an error and leaves the zeroed
    // version as it was.
    tooSmall.dwOSVersionInfoSize = 12;
    EXPECT_NE(call(&tooSmall), 0);
    EXPECT_EQ(tooSmall.dwMajorVersion, 0u);
    EXPECT_NE(call(nullptr), 0);
    EXPECT_FALSE(platform::HasWineVersionExport());
}

}  // namespace
