// Socket library start-up, sleeping and the Program Files folder under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/shellfolders.h"
#include "platform/system.h"
#include "utilities/fileexists.h"
#include "utilities/fileversion.h"
#include "utilities/folders.h"
#include "tests/support/wine/win32_probe.h"

namespace {

TEST(WineSystem, SocketsWorkOnlyBetweenStartupAndCleanup) {
    EXPECT_FALSE(probe::CanCreateSocket());
    ASSERT_TRUE(platform::SocketStartup());
    EXPECT_TRUE(probe::CanCreateSocket());
    platform::SocketCleanup();
    EXPECT_FALSE(probe::CanCreateSocket());
}

TEST(WineSystem, SleepWaitsAtLeastTheTimeAsked) {
    const auto start = std::chrono::steady_clock::now();
    platform::SleepMilliseconds(120);
    // The system's clock ticks may cut a few milliseconds off either end.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(WineSystem, ProgramFilesIsAnExistingFolder) {
    std::wstring path;
    ASSERT_TRUE(platform::GetSpecialFolderPath(platform::kCsidlProgramFiles, path));
    const std::string narrow(path.begin(), path.end());
    // The 64-bit folder, since this is a 64-bit process.
    EXPECT_TRUE(path == L"C:\\Program Files" || path == L"c:\\Program Files") << narrow;
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path))) << narrow;
    EXPECT_EQ(GetSpecialFolderPath(platform::kCsidlProgramFiles), path);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists(path + L"\\"));
}

TEST(WineSystem, AnUnknownFolderNumberGivesNoPath) {
    std::wstring path = L"untouched";
    EXPECT_FALSE(platform::GetSpecialFolderPath(0x7F, path));
    EXPECT_EQ(GetSpecialFolderPath(0x7F), L"");
}

}  // namespace
