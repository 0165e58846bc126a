// GetInstalledVersion against a private Program Files folder, which the POSIX
// stand-in takes from the environment.
#include <gtest/gtest.h>

#include "tests/support/version_test_support.h"
#include "update/installedversion.h"
#include "update/product.h"

namespace {

using namespace version_test;

// A private Program Files folder named by the environment for one test.
class InstalledVersionTest : public ::testing::Test {
protected:
    fs::path ProductFolder() const { return m_folder.Path() / "R9Solutions" / "Corvellan"; }
    fs::path Executable() const { return ProductFolder() / "Tarnwick.exe"; }

    // Replaces whatever file is already there, so a test may call it again and again for the same
    // path; existing folders are no error.
    void Install(const fs::path& fixture) {
        fs::create_directories(ProductFolder());
        fs::copy_file(fixture, Executable(), fs::copy_options::overwrite_existing);
    }

    // Google Test builds a new fixture object for each TEST_F, so no test sees what another
    // installed.
    TempFolder m_folder{"ProgramFiles"};
};

TEST_F(InstalledVersionTest, AbsentProductIsZero) {
    // With an empty path ProductFolder() would be relative, and the test would create its folders
    // in the working directory.
    ASSERT_FALSE(m_folder.Path().empty());
    // L"0" stands for no executable at all; the tests further down expect L"" for one that is
    // there but carries no version.
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"0");
    fs::create_directories(ProductFolder());
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"0");
    // The link's name exists but its target does not, so a dangling link has to count as absent.
    fs::create_symlink(m_folder.Path() / "gone.exe", Executable());
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"0");
}

TEST_F(InstalledVersionTest, FixturesGiveMajorAndMinor) {
    for (const VersionCase& fixture : kVersionCases) {
        for (const char* format : kFormats) {
            // Each pass replaces the file at the same path, so a result kept from the pass before
            // would fail here.
            Install(FixturePath(fixture.fixture, format));
            EXPECT_EQ(GetInstalledVersion(g_installedExePath), fixture.installedVersion) << fixture.fixture << format;
        }
    }
}

TEST_F(InstalledVersionTest, DirectoryAtTheExecutablesPathIsPresentWithoutVersion) {
    fs::create_directories(Executable());
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"");
}

TEST_F(InstalledVersionTest, FileThatIsNoPeFileIsPresentWithoutVersion) {
    fs::create_directories(ProductFolder());
    EXPECT_TRUE(WriteFileBytes(Executable(), Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}));
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"");
}

TEST_F(InstalledVersionTest, ProgramFilesWithTrailingSeparators) {
    Install(FixturePath("dotted", ""));
    const std::string folder = m_folder.Path().string();
    // Only the spelling of the folder changes, the installed file stays put. A backslash is an
    // ordinary file name character on POSIX, so one left at the end would lead to a different
    // folder.
    for (const std::string& given : {folder, folder + "/", folder + "///", folder + "\\", folder + "/\\\\"}) {
        EnvironmentOverride programFiles("ProgramFiles", given);
        EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"5.2") << given;
    }
}

TEST_F(InstalledVersionTest, ProgramFilesWithNonAsciiName) {
    const fs::path folder = m_folder.Path() / u8"Programme f\u00FCr alle";
    fs::create_directories(folder / "R9Solutions" / "Corvellan");
    fs::copy_file(FixturePath("commas", "-32"), folder / "R9Solutions" / "Corvellan" / "Tarnwick.exe");
    // Install() writes below the fixture's own folder, so this test copies the file itself and
    // then points the variable at the inner folder.
    EnvironmentOverride programFiles("ProgramFiles", folder.string());
    EXPECT_EQ(GetInstalledVersion(g_installedExePath), L"5.2");
}

}  // namespace
