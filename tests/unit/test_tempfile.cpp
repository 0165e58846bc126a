// Temporary file names in a private temporary folder, and the folder rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/narrow.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/tempfolder_cases.h"
#include "utilities/tempfile.h"

namespace fs = std::filesystem;

// Names a row of the shared table (found by argument lookup: the case type
// lives in the global namespace).
void PrintTo(const TempFolderCase& c, std::ostream* os) {
    *os << '"' << rig::Narrow(c.reported) << '"' << (c.runningOnWine ? " under Wine" : "");
}

namespace {

std::wstring Candidate(const rig::TempFolder& dir, const wchar_t* number, const wchar_t* extension = L"ini") {
    return dir.WidePath() + L"/qzt" + number + L"." + extension;
}

TEST(MakeTempFileName, TakesTheFirstFreeNumberAndReservesIt) {
    rig::TempFolder dir{"TMPDIR"};
    const std::wstring first = MakeTempFileName(L"ini");
    EXPECT_EQ(first, Candidate(dir, L"00001"));
    // The name is taken on disk at once, by an empty file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(first))));
    EXPECT_EQ(fs::file_size(fs::path(first)), 0u);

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

TEST(MakeTempFileName, TrailingSeparatorsOfTheFolderAreDropped) {
    rig::TempFolder dir{"TMPDIR"};
    const rig::EnvironmentOverride withSeparators("TMPDIR", dir.Path().string() + "///");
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

class TempNameFolderTable : public ::testing::TestWithParam<TempFolderCase> {};

TEST_P(TempNameFolderTable, AppliesTheFolderRule) {
    const TempFolderCase& c = GetParam();
    EXPECT_EQ(TempNameFolder(c.reported, c.runningOnWine), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Folders, TempNameFolderTable, ::testing::ValuesIn(kTempFolderCases));

}  // namespace
