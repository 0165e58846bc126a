// Temporary names under Wine. The toolkit takes the temporary folder from
// TMPDIR, TMP or TEMP as they are written (the first that names an existing
// folder) and asks the system only when none does. Wine's own folders are
// Windows paths, used as they are; a Unix path (a TMPDIR the user's shell
// passed on) gets the "z:" drive under which Wine shows the host's root.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/narrow.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/tempfolder_cases.h"
#include "utilities/file.h"
#include "utilities/tempfile.h"
#include "utilities/wine.h"
#include "tests/support/wine/win32_probe.h"

namespace {

using rig::EnvironmentOverride;
using rig::Narrow;

// Writes through CFile and reads the bytes back, so the name is known to work.
void ExpectUsable(const std::wstring& path) {
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1) << Narrow(path);
    file.Write("[SETUP]\n", 8);
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(std::filesystem::path(path)), "[SETUP]\n");
}

std::optional<std::string> Narrowed(const std::wstring& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(std::string(text.begin(), text.end()));
}

// The three variables the toolkit reads, in its order, for one scope.
struct TemporaryFolderVariables {
    TemporaryFolderVariables(const std::wstring& tmpdir, const std::wstring& tmpAndTemp)
        : tmpdir("TMPDIR", Narrowed(tmpdir)), tmp("TMP", Narrowed(tmpAndTemp)), temp("TEMP", Narrowed(tmpAndTemp)) {}
    EnvironmentOverride tmpdir, tmp, temp;
};

// A host folder below the build tree, as Wine shows it on drive Z:.
std::filesystem::path FreshHostFolder(const std::string& unixFolder) {
    const std::filesystem::path viaWine(probe::HostPath(unixFolder));
    std::filesystem::remove_all(viaWine);
    std::filesystem::create_directories(viaWine);
    return viaWine;
}

TEST(WineTempFile, FolderRule) {
    for (const TempFolderCase& c : kTempFolderCases) {
        SCOPED_TRACE(Narrow(c.reported) + (c.runningOnWine ? " under Wine" : ""));
        EXPECT_EQ(TempNameFolder(c.reported, c.runningOnWine), c.folder);
    }
}

TEST(WineTempFile, WineReportsAWindowsPathThatIsUsedAsItIs) {
    // Wine sets TMP and TEMP from the prefix's user; no TMPDIR reaches the tests.
    ASSERT_EQ(std::getenv("TMPDIR"), nullptr);
    const std::wstring reported = probe::TempPath();
    ASSERT_GE(reported.size(), 4u);
    // C:\users\<user>\Temp\ in Wine's default prefix.
    EXPECT_EQ(std::towupper(reported[0]), L'C') << Narrow(reported);
    EXPECT_EQ(reported.substr(1, 2), L":\\") << Narrow(reported);
    EXPECT_EQ(reported.back(), L'\\');

    ASSERT_TRUE(IsRunningOnWine());
    const std::wstring folder = TempNameFolder(reported, IsRunningOnWine());
    EXPECT_EQ(folder, reported.substr(0, reported.size() - 1));
    // "z:" in front of a Windows path names nothing that can be opened: the
    // reason the drive is added to Unix paths only.
    CFile withDrive;
    EXPECT_EQ(withDrive.Open((L"z:" + folder + L"/qzt00001.ini").c_str(), CFile::modeCreate | CFile::modeWrite), 0);
    EXPECT_EQ(TempFileFolder(), folder);

    const std::wstring name = MakeTempFileName(L"ini");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind(folder + L"/qzt", 0), 0u) << Narrow(name);
    EXPECT_EQ(name.size(), folder.size() + std::wstring(L"/qzt00001.ini").size()) << Narrow(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(name))) << "the name is reserved on disk";
    ExpectUsable(name);
    EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(name)));
}

TEST(WineTempFile, AUnixFolderGetsWinesDriveAndOpens) {
    // The build tree is a host folder; Wine shows the host's root as drive Z:.
    const std::string unixFolder = std::string(TESSALOOM_WINE_BINARY_DIR) + "/unix-temp";
    const std::filesystem::path viaWine = FreshHostFolder(unixFolder);
    const std::wstring reported(unixFolder.begin(), unixFolder.end());
    const std::wstring folder = TempNameFolder(reported + L"/", true);
    EXPECT_EQ(folder, L"z:" + reported);
    ExpectUsable(folder + L"/qzt00001.ini");
    EXPECT_TRUE(std::filesystem::is_regular_file(viaWine / L"qzt00001.ini"));
    std::filesystem::remove_all(viaWine);
}

// The toolkit looks for the folder from the current drive: a Unix path
// names a folder there only while that drive is Z:, as it is for a program
// started from a Unix shell (CTest starts the tests in the build tree).
TEST(WineTempFile, AUnixFolderInTheEnvironmentReachesTheProgramAsItIs) {
    ASSERT_EQ(std::towupper(std::filesystem::current_path().wstring()[0]), L'Z');
    const std::string unixFolder = std::string(TESSALOOM_WINE_BINARY_DIR) + "/unix-temp";
    const std::wstring reported(unixFolder.begin(), unixFolder.end());
    const std::filesystem::path viaWine = FreshHostFolder(unixFolder);
    std::wstring windowsForm = L"Z:" + reported;
    for (wchar_t& c : windowsForm)
        if (c == L'/') c = L'\\';

    {
        // TMPDIR, as a shell hands it on, comes first.
        const TemporaryFolderVariables variables(reported + L"/", L"");
        EXPECT_EQ(TempFileFolder(), L"z:" + reported);
        EXPECT_EQ(MakeTempFileName(L"ini"), L"z:" + reported + L"/qzt00001.ini");
        EXPECT_TRUE(std::filesystem::is_regular_file(viaWine / L"qzt00001.ini"));
    }
    {
        // TMP and TEMP are read as they are too: the system's own query would
        // have given the folder as a Windows path on drive Z:, which the
        // toolkit never asks for while a variable names a folder.
        const TemporaryFolderVariables variables(L"", reported);
        EXPECT_EQ(probe::TempPath(), windowsForm + L"\\");
        EXPECT_EQ(TempFileFolder(), L"z:" + reported);
        EXPECT_EQ(MakeTempFileName(L"ini"), L"z:" + reported + L"/qzt00002.ini");
        EXPECT_TRUE(std::filesystem::is_regular_file(viaWine / L"qzt00002.ini"));
    }
    {
        // A TMPDIR that names no folder is passed over.
        const TemporaryFolderVariables variables(reported + L"/missing", reported);
        EXPECT_EQ(TempFileFolder(), L"z:" + reported);
    }
    std::filesystem::remove_all(viaWine);
}

TEST(WineTempFile, TakesTheFirstFreeNumberInTheReportedFolder) {
    rig::TempFolder dir;
    const std::wstring reported = dir.WidePath() + L"\\";
    const TemporaryFolderVariables variables(L"", reported);
    const std::wstring folder = dir.WidePath();
    ASSERT_EQ(probe::TempPath(), reported);

    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00001.ini");
    // The first file still exists; a directory at the next name counts as taken too.
    std::filesystem::create_directory(std::filesystem::path(dir.File(L"qzt00002.ini")));
    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00003.ini");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(dir.File(L"qzt00002.ini"))));

    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(dir.File(L"qzt00001.ini"))));
    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00001.ini");
}

TEST(WineTempFile, AFolderThatTakesNoFileGivesNoName) {
    rig::TempFolder dir;
    const TemporaryFolderVariables variables(L"", dir.File(L"missing") + L"\\");
    EXPECT_EQ(MakeTempFileName(L"ini"), L"");
}

}  // namespace
