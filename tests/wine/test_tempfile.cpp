// Temporary names under Wine: Wine reports its temporary folder as a Windows
// path, which must be used as it is; only a Unix path gets the "z:" drive.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch.h"
#include "support/narrow.h"
#include "tables/tempfolder_cases.h"
#include "utilities/file.h"
#include "utilities/tempfile.h"
#include "win32_probe.h"

namespace {

using rig::Narrow;

// Writes through CFile and reads the bytes back, so the name is known to work.
void ExpectUsable(const std::wstring& path) {
    CFile file;
    ASSERT_EQ(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite), 1) << Narrow(path);
    file.Write("[SETUP]\n", 8);
    file.Close();
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "[SETUP]\n");
}

// Restores the process's temporary folder when a test changed it.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::wstring& folder) { probe::SetTemporaryFolder(folder); }
    ~TemporaryFolderOverride() { probe::SetTemporaryFolder(m_saved); }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::wstring m_saved = probe::TempPath();
};

TEST(WineTempFile, FolderRule) {
    for (const TempFolderCase& c : kTempFolderCases) {
        SCOPED_TRACE(Narrow(c.reported) + (c.runningOnWine ? " under Wine" : ""));
        EXPECT_EQ(TempNameFolder(c.reported, c.runningOnWine), c.folder);
    }
}

TEST(WineTempFile, WineReportsAWindowsPathThatIsUsedAsItIs) {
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
    const std::filesystem::path viaWine(wine_test::HostPath(unixFolder));
    std::filesystem::remove_all(viaWine);
    std::filesystem::create_directories(viaWine);

    const std::wstring reported(unixFolder.begin(), unixFolder.end());
    const std::wstring folder = TempNameFolder(reported + L"/", true);
    EXPECT_EQ(folder, L"z:" + reported);
    const std::wstring name = folder + L"/qzt00001.ini";
    ExpectUsable(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(viaWine / L"qzt00001.ini"));

    // A Unix folder in the environment does not reach the program as such: the
    // system's query already turns it into a Windows path on drive Z:, which is
    // then left as it is.
    const TemporaryFolderOverride useUnixFolder(reported);
    std::wstring windowsForm = L"Z:" + reported;
    for (wchar_t& c : windowsForm)
        if (c == L'/') c = L'\\';
    EXPECT_EQ(probe::TempPath(), windowsForm + L"\\");
    EXPECT_EQ(TempFileFolder(), windowsForm);
    EXPECT_EQ(MakeTempFileName(L"ini"), windowsForm + L"/qzt00002.ini");
    EXPECT_TRUE(std::filesystem::is_regular_file(viaWine / L"qzt00002.ini"));
    std::filesystem::remove_all(viaWine);
}

TEST(WineTempFile, TakesTheFirstFreeNumberInTheReportedFolder) {
    wine_test::ScratchFolder scratch;
    const TemporaryFolderOverride useScratch(scratch.Folder());
    const std::wstring folder = scratch.Folder().substr(0, scratch.Folder().size() - 1);
    ASSERT_EQ(probe::TempPath(), scratch.Folder());

    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00001.ini");
    // The first file still exists; a directory at the next name counts as taken too.
    std::filesystem::create_directory(std::filesystem::path(scratch.File(L"qzt00002.ini")));
    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00003.ini");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(scratch.File(L"qzt00002.ini"))));

    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(scratch.File(L"qzt00001.ini"))));
    EXPECT_EQ(MakeTempFileName(L"ini"), folder + L"/qzt00001.ini");
}

TEST(WineTempFile, AFolderThatTakesNoFileGivesNoName) {
    wine_test::ScratchFolder scratch;
    const TemporaryFolderOverride useMissing(scratch.File(L"missing") + L"\\");
    EXPECT_EQ(MakeTempFileName(L"ini"), L"");
}

}  // namespace
