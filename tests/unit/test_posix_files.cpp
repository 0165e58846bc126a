// The POSIX stand-ins for the kernel's file calls, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/posix/native_path.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns a temporary; the pointer from its c_str() stays valid to the end of the full expression,
// long enough for the call it is passed to.
std::wstring Wide(const fs::path& path) { return path.wstring(); }

TEST(PlatformFiles, NativePathIsUtf8) {
    EXPECT_EQ(platform::NativePathBytes(L"/tmp/plain.ini"), "/tmp/plain.ini");
    // Backslashes are characters of a name here, not separators.
    EXPECT_EQ(platform::NativePathBytes(L"a\\b"), "a\\b");
    // Covers the UTF-8 lengths above one byte: the four characters take 2, 2, 3 and 4 bytes, 11 in
    // all.
    EXPECT_EQ(platform::NativePathBytes(L"\u00e9\u0141\u20ac\U0001F600"),
              "\xc3\xa9\xc5\x81\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(PlatformFiles, NonAsciiNamesReachTheDisk) {
    rig::TempFolder dir{"TMPDIR"};
    const std::wstring name = dir.WidePath() + L"/caf\u00e9 \u0141\U0001F600.ini";
    ASSERT_EQ(platform::CreateNewFile(name.c_str()), platform::NewFileOutcome::kCreated);
    // Looks the file up by its UTF-8 bytes written out, so the conversion under test is not used
    // to check itself.
    EXPECT_TRUE(fs::exists(dir.Path() / "caf\xc3\xa9 \xc5\x81\xf0\x9f\x98\x80.ini"));
    EXPECT_TRUE(platform::DeleteFile(name.c_str()));
    // An empty folder shows that the delete reached the very name that was created.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(PlatformFiles, CreateNewFileIsExclusiveAndOwnerOnly) {
    rig::TempFolder dir{"TMPDIR"};
    const fs::path file = dir.Path() / "new.ini";
    ASSERT_EQ(platform::CreateNewFile(Wide(file).c_str()), platform::NewFileOutcome::kCreated);
    struct stat info {};
    // lstat does not follow links, so a link in place of the file would fail the regular-file
    // check.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A usual umask such as 022 clears only group and other bits, so it leaves 0600 as it is.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    // A taken name is reported apart from other failures; the folder and the links below count as
    // taken too.
    EXPECT_EQ(platform::CreateNewFile(Wide(file).c_str()), platform::NewFileOutcome::kExists);

    fs::create_directory(dir.Path() / "folder");
    EXPECT_EQ(platform::CreateNewFile(Wide(dir.Path() / "folder").c_str()), platform::NewFileOutcome::kExists);

    // Links are refused, whether their target exists or not; no target is made.
    rig::WriteFileBytes(dir.Path() / "target", "keep");
    fs::create_symlink(dir.Path() / "target", dir.Path() / "link");
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "dangling");
    EXPECT_EQ(platform::CreateNewFile(Wide(dir.Path() / "link").c_str()), platform::NewFileOutcome::kExists);
    EXPECT_EQ(platform::CreateNewFile(Wide(dir.Path() / "dangling").c_str()), platform::NewFileOutcome::kExists);
    EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
    // Still the 4 bytes of "keep": the refused call did not truncate the file behind the link.
    EXPECT_EQ(fs::file_size(dir.Path() / "target"), 4u);

    // Nothing has this name, but its parent folder is missing, so the outcome is a failure and not
    // kExists.
    EXPECT_EQ(platform::CreateNewFile(Wide(dir.Path() / "missing" / "x.ini").c_str()),
              platform::NewFileOutcome::kFailed);
    // The parent exists here, but /proc lets nobody create files in it.
    EXPECT_EQ(platform::CreateNewFile(L"/proc/qzt00001.ini"), platform::NewFileOutcome::kFailed);
}

TEST(PlatformFiles, TruncateDeleteCommit) {
    rig::TempFolder dir{"TMPDIR"};
    const fs::path file = dir.Path() / "data.bin";
    const fs::path missing = dir.Path() / "missing.bin";
    rig::WriteFileBytes(file, std::string(100, 'x'));

    EXPECT_TRUE(platform::TruncateFile(Wide(file).c_str(), 10));
    EXPECT_EQ(fs::file_size(file), 10u);
    // Setting a length works both ways: the file went from 100 bytes to 10 and now grows to 50.
    EXPECT_TRUE(platform::TruncateFile(Wide(file).c_str(), 50));
    EXPECT_EQ(fs::file_size(file), 50u);
    EXPECT_FALSE(platform::TruncateFile(Wide(missing).c_str(), 0));
    EXPECT_FALSE(fs::exists(missing));
    // This length does not fit a signed 64-bit file offset, so it must be refused with the size
    // left at 50.
    EXPECT_FALSE(platform::TruncateFile(Wide(file).c_str(), UINT64_MAX));
    EXPECT_EQ(fs::file_size(file), 50u);

    EXPECT_TRUE(platform::CommitFile(Wide(file).c_str()));
    // Committing opens an existing file only; the next line checks that none was created.
    EXPECT_FALSE(platform::CommitFile(Wide(missing).c_str()));
    EXPECT_FALSE(fs::exists(missing));

    EXPECT_TRUE(platform::DeleteFile(Wide(file).c_str()));
    EXPECT_FALSE(fs::exists(file));
    // The second delete finds nothing and has to say so, not count an absent file as success.
    EXPECT_FALSE(platform::DeleteFile(Wide(file).c_str()));
}

TEST(PlatformFiles, NoRootIsADrive) {
    // Covers roots in drive-letter form, the Unix root and the empty text; they give the same
    // answer.
    for (const wchar_t* root : {L"a:\\", L"C:\\", L"/", L""})
        EXPECT_EQ(platform::GetDriveType(root), static_cast<unsigned>(platform::kDriveNoRootDir));
}

}  // namespace
