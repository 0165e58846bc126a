// Temporary names where the POSIX stand-ins serve them: the owner-only mode
// of the taken name, links planted at a name, a folder that takes no file,
// and the Wine answer on a system whose folders are Unix paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "utilities/tempfile.h"
#include "utilities/wine.h"

namespace fs = std::filesystem;

namespace {

std::wstring Candidate(const rig::TempFolder& dir, const wchar_t* number) {
    return dir.WidePath() + L"/qzt" + number + L".ini";
}

// Restores the real Wine answer whatever the test does.
struct WineOverride {
    explicit WineOverride(bool answer) { OverrideRunningOnWine(answer); }
    ~WineOverride() { OverrideRunningOnWine(std::nullopt); }
};

TEST(MakeTempFileName, TakesTheNameForTheOwnerOnly) {
    rig::TempFolder dir{"TMPDIR"};
    const std::wstring first = MakeTempFileName(L"ini");
    EXPECT_EQ(first, Candidate(dir, L"00001"));
    // The name is taken on disk at once: empty and for the owner only.
    struct stat info {};
    ASSERT_EQ(::lstat(fs::path(first).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(MakeTempFileName, PlantedLinksAreNeverWrittenThrough) {
    rig::TempFolder dir{"TMPDIR"};
    const fs::path victim = dir.Path() / "victim";
    const fs::path absent = dir.Path() / "absent";
    {
        ASSERT_TRUE(rig::WriteFileBytes(victim, "keep"));
    }
    fs::create_symlink(victim, dir.Path() / "qzt00001.ini");
    fs::create_symlink(absent, dir.Path() / "qzt00002.ini");

    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00003"));
    EXPECT_EQ(rig::ReadFileBytes(victim), "keep");
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "qzt00001.ini"));
}

TEST(MakeTempFileName, AFolderThatTakesNoFileGivesNoName) {
    rig::TempFolder dir{"TMPDIR"};
    const rig::EnvironmentOverride unwritable("TMPDIR", std::string("/proc"));
    EXPECT_EQ(MakeTempFileName(L"ini"), L"");
}

TEST(MakeTempFileName, WineAnswerIsConsulted) {
    rig::TempFolder dir{"TMPDIR"};
    EXPECT_FALSE(IsRunningOnWine());
    EXPECT_EQ(TempFileFolder(), dir.WidePath());
    {
        WineOverride wine(true);
        EXPECT_TRUE(IsRunningOnWine());
        EXPECT_EQ(TempFileFolder(), L"z:" + dir.WidePath());
    }
    EXPECT_FALSE(IsRunningOnWine());
    EXPECT_EQ(TempFileFolder(), dir.WidePath());
}

}  // namespace
