// The version probe where the POSIX stand-ins read the file: special files
// and symbolic links, which they meet on a Unix file system.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/fileversion.h"
#include "tests/support/version_test_support.h"
#include "utilities/fileexists.h"
#include "utilities/fileversion.h"

namespace {

using namespace version_test;

std::wstring W(const fs::path& path) { return path.wstring(); }

TEST(FileVersionString, SpecialFilesAndDanglingLinksGiveTheEmptyText) {
    TempFolder folder;
    // Opening a FIFO for reading would wait for a writer; the probe must not.
    const fs::path fifo = folder.Path() / "fifo.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = folder.Path() / "dangling.exe";
    fs::create_symlink(folder.Path() / "nowhere.exe", link);

    for (const fs::path& path : {fifo, link, fs::path("/dev/zero")}) {
        EXPECT_EQ(GetFileVersionString(W(path)), L"") << path;
        EXPECT_EQ(platform::GetFileVersionInfoSize(W(path).c_str()), 0u) << path;
    }
}

TEST(FileVersionString, FollowsASymbolicLinkToTheExecutable) {
    TempFolder folder;
    const fs::path link = folder.Path() / "Tarnwick.exe";
    fs::create_symlink(FixturePath("dotted", ""), link);
    EXPECT_EQ(GetFileVersionString(W(link)), L"5.2.3.4");
}

TEST(FileExistsTest, LinksExistWhereTheyLead) {
    TempFolder folder;
    const fs::path file = folder.Path() / "Tarnwick.exe";
    EXPECT_TRUE(WriteFileBytes(file, Bytes{'x'}));
    fs::create_symlink(file, folder.Path() / "link.exe");
    fs::create_symlink(folder.Path() / "gone.exe", folder.Path() / "dangling.exe");
    EXPECT_TRUE(FileExists(W(folder.Path() / "link.exe")));
    EXPECT_FALSE(FileExists(W(folder.Path() / "dangling.exe")));
}

}  // namespace
