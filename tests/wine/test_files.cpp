// Files through the Windows backend: the run-time library's path rules, drive
// types, truncation past 4 GiB, exclusive creation, committing and deleting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/narrow.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/splitpath_cases.h"
#include "utilities/file.h"
#include "tests/support/wine/win32_probe.h"

namespace {

using rig::Narrow;

// Each table runs as one test: under Wine every test process costs a start-up.
TEST(WineSplitPath, GivesEveryPart) {
    for (const SplitPathCase& c : kSplitPathCases) {
        SCOPED_TRACE(Narrow(c.path));
        std::wstring drive = L"x", directory = L"x", fileName = L"x", extension = L"x";
        SplitPath(c.path, &drive, &directory, &fileName, &extension);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(extension, c.extension);
    }
}

// The system's own run-time library splits the same way: its drive and file
// name unchanged, its directory and extension tidied as the program does.
TEST(WineSplitPath, AgreesWithTheRuntimeLibrary) {
    for (const SplitPathCase& c : kSplitPathCases) {
        SCOPED_TRACE(Narrow(c.path));
        wchar_t drive[260], directory[260], fileName[260], extension[260];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, 260, directory, 260, fileName, 260, extension, 260), 0);
        std::wstring tidyDirectory(directory);
        if (!tidyDirectory.empty()) {
            tidyDirectory.erase(tidyDirectory.find_last_not_of(L'\\') + 1);
            tidyDirectory.erase(tidyDirectory.find_last_not_of(L'/') + 1);
            tidyDirectory += L'/';
        }
        std::wstring tidyExtension(extension);
        if (!tidyExtension.empty())
            tidyExtension = L"." + tidyExtension.substr(std::min(tidyExtension.find_first_not_of(L'.'), tidyExtension.size()));
        EXPECT_EQ(std::wstring(drive), c.drive);
        EXPECT_EQ(tidyDirectory, c.directory);
        EXPECT_EQ(std::wstring(fileName), c.fileName);
        EXPECT_EQ(tidyExtension, c.extension);
    }
}

// tests/support/wine/run makes drive A: a floppy drive backed by build-wine/floppy-a.
constexpr const char* kFloppySetUp = "drive A: is set up as a floppy drive by tests/support/wine/run";

TEST(WineFiles, DriveTypes) {
    EXPECT_EQ(platform::GetDriveType(L"C:\\"), platform::kDriveFixed);
    ASSERT_EQ(platform::GetDriveType(L"A:\\"), platform::kDriveRemovable) << kFloppySetUp;
    EXPECT_EQ(platform::GetDriveType(L"B:\\"), platform::kDriveNoRootDir);

    std::wstring drive = L"untouched";
    EXPECT_TRUE(IsRemovableDrive(L"a:\\setup.ini", drive));
    EXPECT_EQ(drive, L"a:");
    EXPECT_FALSE(IsRemovableDrive(L"C:\\windows\\win.ini", drive));
    EXPECT_EQ(drive, L"C:");
    drive = L"untouched";
    EXPECT_FALSE(IsRemovableDrive(L"relative\\name.ini", drive));
    EXPECT_EQ(drive, L"untouched");
}

TEST(WineFiles, AFileOnDriveAIsOnAFloppyAndClosesThroughTheCommit) {
    ASSERT_EQ(platform::GetDriveType(L"A:\\"), platform::kDriveRemovable) << kFloppySetUp;
    const std::wstring path = L"a:\\tessaloom-floppy.ini";
    const std::filesystem::path onHost(probe::HostPath(std::string(TESSALOOM_WINE_BINARY_DIR) +
                                                           "/floppy-a/tessaloom-floppy.ini"));
    std::filesystem::remove(onHost);

    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1);
    EXPECT_TRUE(IsOnFloppyDrive(file));
    file.Write("[SETUP]\n", 8);
    file.Close();
    EXPECT_TRUE(IsOnFloppyDrive(file));
    EXPECT_EQ(rig::ReadFileBytes(onHost), "[SETUP]\n");
    // A second Close only commits again.
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(onHost), "[SETUP]\n");

    EXPECT_TRUE(platform::CommitFile(path.c_str()));
    EXPECT_TRUE(platform::DeleteFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(onHost));
}

TEST(WineFiles, AFileOnDriveCIsNotOnAFloppy) {
    rig::TempFolder scratch;
    const std::wstring path = scratch.File(L"on-c.ini");
    ASSERT_EQ(std::towupper(path[0]), L'C') << Narrow(path);
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1);
    EXPECT_FALSE(IsOnFloppyDrive(file));
    file.Close();
    EXPECT_FALSE(IsOnFloppyDrive(file));

    CFile relative;
    ASSERT_EQ(relative.Open(L"tessaloom-relative.ini", CFile::modeCreate | CFile::modeWrite), 1);
    EXPECT_FALSE(IsOnFloppyDrive(relative));
    relative.Close();
    EXPECT_TRUE(platform::DeleteFile(L"tessaloom-relative.ini"));
}

TEST(WineFiles, SetLengthPastFourGibibytesAndBack) {
    rig::TempFolder scratch;
    const std::wstring path = scratch.File(L"sparse.bin");
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1);
    file.Write("0123456789", 10);

    // Past every 32-bit size: the high half of the position must reach the system.
    const uint64_t large = (5ull << 30) + 3;
    file.SetLength(large);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), static_cast<int64_t>(large));
    EXPECT_EQ(file.GetPosition(), static_cast<int64_t>(large));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(path)), large);

    // The added range reads as zeros, the old bytes are kept.
    char tail[4] = {1, 1, 1, 1};
    EXPECT_EQ(file.Seek(static_cast<int64_t>(large) - 4, CFile::begin), static_cast<int64_t>(large) - 4);
    EXPECT_EQ(file.Read(tail, 4), 4u);
    EXPECT_EQ(std::string(tail, 4), std::string(4, '\0'));

    file.SetLength(4);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 4);
    EXPECT_EQ(file.GetPosition(), 4);
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "0123");
}

TEST(WineFiles, AFailedTruncationLeavesTheObjectClosedAndTheFileAsItWas) {
    rig::TempFolder scratch;
    EXPECT_FALSE(platform::TruncateFile(scratch.File(L"missing.bin").c_str(), 10));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(scratch.File(L"missing.bin"))));

    const std::wstring path = scratch.File(L"kept.bin");
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1);
    file.Write("abc", 3);
    // Far beyond what any file system here holds: the system refuses the new end.
    file.SetLength(1ull << 62);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "abc");
    // Beyond what the system's signed positions can name at all.
    EXPECT_FALSE(platform::TruncateFile(path.c_str(), ~0ull));
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "abc");
}

TEST(WineFiles, CreateNewFileTakesOnlyAFreeName) {
    rig::TempFolder scratch;
    const std::wstring path = scratch.File(L"new.ini");
    EXPECT_EQ(platform::CreateNewFile(path.c_str()), platform::NewFileOutcome::kCreated);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(path)), 0u);
    EXPECT_FALSE(probe::GrantsAccessToEveryone(path));
    // A file made the ordinary way here is open to everybody; the new file is not.
    ASSERT_TRUE(rig::WriteFileBytes(std::filesystem::path(scratch.File(L"ordinary.ini")), ""));
    EXPECT_TRUE(probe::GrantsAccessToEveryone(scratch.File(L"ordinary.ini")));

    ASSERT_TRUE(rig::WriteFileBytes(std::filesystem::path(path), "planted"));
    EXPECT_EQ(platform::CreateNewFile(path.c_str()), platform::NewFileOutcome::kExists);
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "planted");

    const std::wstring folder = scratch.File(L"folder.ini");
    std::filesystem::create_directory(std::filesystem::path(folder));
    EXPECT_EQ(platform::CreateNewFile(folder.c_str()), platform::NewFileOutcome::kExists);

    EXPECT_EQ(platform::CreateNewFile(scratch.File(L"no-such-folder\\x.ini").c_str()),
              platform::NewFileOutcome::kFailed);
}

TEST(WineFiles, CommitAndDeleteAFileWithANonAsciiName) {
    rig::TempFolder scratch;
    const std::wstring path = scratch.File(L"Gr\u00fc\u00dfe \u30d5\u30a1\u30a4\u30eb \u0416.ini");
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1);
    file.Write("[SETUP]\r\nVersion=5.2\n", 21);
    file.Close();

    EXPECT_TRUE(platform::CommitFile(path.c_str()));
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "[SETUP]\r\nVersion=5.2\n");
    // The name reached the file system as written, not as a narrowed copy.
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() /
                                        L"Gr\u00fc\u00dfe \u30d5\u30a1\u30a4\u30eb \u0416.ini"));

    EXPECT_TRUE(platform::DeleteFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path)));
    EXPECT_FALSE(platform::DeleteFile(path.c_str()));
    EXPECT_FALSE(platform::CommitFile(path.c_str()));
}

// The working folder as the run-time has it, a name beyond ASCII unchanged:
// a relative temporary folder is taken from it.
TEST(WineFiles, TheWorkingFolderIsTheOneSet) {
    rig::TempFolder scratch;
    const std::filesystem::path folder = scratch.Path() / L"Arbeit \u00fc \u30d5";
    std::filesystem::create_directory(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::optional<std::wstring> working = platform::WorkingFolder();
    std::filesystem::current_path(before);

    ASSERT_TRUE(working.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*working), folder)) << Narrow(*working);
}

}  // namespace
