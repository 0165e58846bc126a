// CFile where the POSIX stand-ins serve it: a file removed while open, a
// device that takes no byte, and paths on a system without drive letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cexception.h"
#include "tests/support/temp_folder.h"
#include "utilities/file.h"

namespace fs = std::filesystem;

namespace {

using rig::ThrowsCException;

// A file open here can be removed under the object; Windows refuses that.
TEST(CFileOnPosix, SetLengthLeavesTheObjectClosedWhenTheFileIsGone) {
    rig::TempFolder dir{"TMPDIR"};
    const fs::path path = dir.Path() / "data.bin";
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    file.Write("abc", 3);
    fs::remove(path);
    file.SetLength(1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(path));
}

TEST(CFileWriteFailure, FailedWriteThrowsAndKeepsThrowing) {
    CFile file;
    ASSERT_EQ(file.Open(L"/dev/full", 0x0001), 1);
    // A small write waits in the stream's buffer; handing it over fails.
    EXPECT_FALSE(ThrowsCException([&] { file.Write("x", 1); }));
    EXPECT_TRUE(ThrowsCException([&] { file.Flush(); }));
    EXPECT_TRUE(ThrowsCException([&] { file.Write("y", 1); }));
}

TEST(CFileWriteFailure, WriteLargerThanTheBufferThrowsAtOnce) {
    CFile file;
    ASSERT_EQ(file.Open(L"/dev/full", 0x0001), 1);
    const std::string block(1 << 20, 'z');
    EXPECT_TRUE(ThrowsCException([&] { file.Write(block.data(), static_cast<uint32_t>(block.size())); }));
}

TEST(RemovableDrive, GivesTheDrivePartAndNoRemovableDriveHere) {
    std::wstring drive = L"unchanged";
    EXPECT_FALSE(IsRemovableDrive(L"relative\\name.txt", drive));
    EXPECT_EQ(drive, L"unchanged");
    EXPECT_FALSE(IsRemovableDrive(L"/abs/name.txt", drive));
    EXPECT_EQ(drive, L"unchanged");
    // A drive part is handed out even though this system has no drive letters.
    EXPECT_FALSE(IsRemovableDrive(L"a:\\setup.ini", drive));
    EXPECT_EQ(drive, L"a:");
}

}  // namespace
