// FileVersion texts through the system's version library (version.dll), on the
// same fixtures and with the same expected texts as the program's own reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileversion.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/version_cases.h"
#include "utilities/fileexists.h"
#include "utilities/fileversion.h"
#include "tests/support/wine/win32_probe.h"

namespace {

std::wstring FixturePath(const std::string& fileName) {
    return probe::HostPath(std::string(TESSALOOM_VERSION_FIXTURES_DIR) + "/" + fileName);
}

// Both the 64-bit and the 32-bit file of every fixture.
TEST(WineFileVersion, GivesTheFileVersionOfTheFirstLanguage) {
    for (const VersionCase& c : kVersionCases) {
        for (const char* suffix : {"", "-32"}) {
            const std::string file = std::string(c.fixture) + suffix + ".exe";
            SCOPED_TRACE(file);
            const std::wstring path = FixturePath(file);
            ASSERT_TRUE(FileExists(path));
            EXPECT_EQ(GetFileVersionString(path), c.fileVersion);
        }
    }
}

TEST(WineFileVersionBlock, TheTranslationTableListsLanguageThenCodePage) {
    const std::wstring path = FixturePath("twolang.exe");
    const uint32_t size = platform::GetFileVersionInfoSize(path.c_str());
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(platform::GetFileVersionInfo(path.c_str(), size, block.data()));

    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(platform::VerQueryValue(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 8u);  // two entries of 4 bytes
    const auto* entries = static_cast<const uint16_t*>(value);
    EXPECT_EQ(entries[0], 0x0407);
    EXPECT_EQ(entries[1], 1200);
    EXPECT_EQ(entries[2], 0x0409);
    EXPECT_EQ(entries[3], 1200);

    // Text lengths are counted in UTF-16 units, the terminating null included.
    ASSERT_TRUE(platform::VerQueryValue(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"9.9.9.9");
    EXPECT_FALSE(platform::VerQueryValue(block.data(), L"\\StringFileInfo\\040904B0\\NoSuchValue", &value, &length));
}

TEST(WineFileVersionBlock, FilesWithoutVersionInformation) {
    rig::TempFolder scratch;
    EXPECT_EQ(platform::GetFileVersionInfoSize(FixturePath("none.exe").c_str()), 0u);
    EXPECT_EQ(platform::GetFileVersionInfoSize(scratch.File(L"missing.exe").c_str()), 0u);
    EXPECT_EQ(GetFileVersionString(scratch.File(L"missing.exe")), L"");
    // A folder counts as present but carries no version.
    EXPECT_TRUE(FileExists(scratch.WidePath() + L"\\"));
    EXPECT_EQ(GetFileVersionString(scratch.WidePath() + L"\\"), L"");
}

}  // namespace
