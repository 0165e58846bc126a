// Temporary file names in a private temporary folder, and the folder rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/tempfolder_cases.h"
#include "utilities/tempfile.h"

namespace fs = std::filesystem;

namespace {

std::wstring Candidate(const rig::TempFolder& dir, const wchar_t* number, const wchar_t* extension = L"ini") {
    return dir.WidePath() + L"/qzt" + number + L"." + extension;
}

// Restores the real Wine answer whatever the test does.
struct WineOverride {
    explicit WineOverride(bool answer) { OverrideRunningOnWine(answer); }
    ~WineOverride() { OverrideRunningOnWine(std::nullopt); }
};

TEST(MakeTempFileName, TakesTheFirstFreeNumberAndReservesIt) {
    rig::TempFolder dir{"TMPDIR"};
    const std::wstring first = MakeTempFileName(L"ini");
    EXPECT_EQ(first, Candidate(dir, L"00001"));
    // The name is taken on disk at once: empty and for the owner only.
    struct stat info {};
    ASSERT_EQ(::lstat(fs::path(first).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00002"));
    EXPECT_EQ(MakeTempFileName(L"tmp"), Candidate(dir, L"00001", L"tmp"));
    // A name is used again as soon as its file is gone.
    fs::remove(fs::path(first));
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00001"));
}

TEST(MakeTempFileName, ADirectoryCountsAsTaken) {
    rig::TempFolder dir{"TMPDIR"};
    fs::create_directory(dir.Path() / "qzt00001.ini");
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00002"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "qzt00001.ini"));
}

TEST(MakeTempFileName, PlantedLinksAreNeverWrittenThrough) {
    rig::TempFolder dir{"TMPDIR"};
    const fs::path victim = dir.Path() / "victim";
    const fs::path absent = dir.Path() / "absent";
    {
        std::ofstream(victim) << "keep";
    }
    fs::create_symlink(victim, dir.Path() / "qzt00001.ini");
    fs::create_symlink(absent, dir.Path() / "qzt00002.ini");

    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00003"));
    EXPECT_EQ(ReadFileBytes(victim), "keep");
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "qzt00001.ini"));
}

TEST(MakeTempFileName, TrailingSeparatorsOfTheFolderAreDropped) {
    rig::TempFolder dir{"TMPDIR"};
    ::setenv("TMPDIR", (dir.Path().string() + "///").c_str(), 1);
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"00001"));
}

TEST(MakeTempFileName, NumbersAreFiveHexDigitsUpTo10000) {
    rig::TempFolder dir{"TMPDIR"};
    char name[32];
    for (int n = 1; n <= 10000; ++n) {
        std::snprintf(name, sizeof name, "qzt%05x.ini", n);
        std::ofstream(dir.Path() / name).flush();
    }
    // Every candidate taken: no name.
    EXPECT_EQ(MakeTempFileName(L"ini"), L"");
    EXPECT_FALSE(fs::exists(dir.Path() / "qzt02711.ini"));

    fs::remove(dir.Path() / "qzt0270f.ini");
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"0270f"));
    fs::remove(dir.Path() / "qzt0000a.ini");
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"0000a"));
    // The last number is a candidate too, not only a bound.
    fs::remove(dir.Path() / "qzt02710.ini");
    EXPECT_EQ(MakeTempFileName(L"ini"), Candidate(dir, L"02710"));
}

TEST(MakeTempFileName, AFolderThatTakesNoFileGivesNoName) {
    rig::TempFolder dir{"TMPDIR"};
    ::setenv("TMPDIR", "/proc", 1);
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

class TempNameFolderTable : public ::testing::TestWithParam<TempFolderCase> {};

TEST_P(TempNameFolderTable, AppliesTheFolderRule) {
    const TempFolderCase& c = GetParam();
    EXPECT_EQ(TempNameFolder(c.reported, c.runningOnWine), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Folders, TempNameFolderTable, ::testing::ValuesIn(kTempFolderCases));

}  // namespace
