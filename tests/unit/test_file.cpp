// CFile on real files: open flags, binary writes, positions, length changes and
// write failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cexception.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "utilities/file.h"

namespace fs = std::filesystem;

namespace {

using rig::ThrowsCException;

// Checks CFile against files in a temporary folder. A table-driven test opens one path under each
// combination of flags and compares the outcome, the size on disk and the effect of a two-byte
// write with its row; the plain tests share a fixture that supplies an unused path and run longer
// call sequences. Contents are read back only while the object holds no open file, so buffered
// bytes cannot distort the comparison. In this sample each byte is its offset modulo ten, so a
// wrong offset or a cut shows up in the data.
const std::string kHundredBytes = [] {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>('0' + i % 10);
    return bytes;
}();

struct FlagsCase {
    const char* name;
    uint32_t flags;
    bool existsBefore;  // with 100 bytes
    bool opens;
    // Size on disk right after Open and before any write; it is checked even when the open fails,
    // so CreateAloneExisting expects its 100 bytes intact.
    long sizeAfterOpen;  // -1: no file
    // Not consulted when opens is false, because the test returns before it writes.
    bool writable;
};

// Makes googletest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FlagsCase& c) { return os << c.name; }

class CFileFlags : public ::testing::TestWithParam<FlagsCase> {
protected:
    // Each row gets a new fixture, so the rows for a missing file do not see data.bin from an
    // earlier row.
    rig::TempFolder dir{"TMPDIR"};
};

TEST_P(CFileFlags, OpenFollowsTheFlagsTable) {
    const FlagsCase& c = GetParam();
    const fs::path path = dir.Path() / "data.bin";
    if (c.existsBefore) rig::WriteFileBytes(path, kHundredBytes);

    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), c.flags), c.opens ? 1 : 0);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (c.sizeAfterOpen < 0) {
        EXPECT_FALSE(fs::exists(path));
    } else {
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(static_cast<long>(fs::file_size(path)), c.sizeAfterOpen);
    }
    if (!c.opens) {
        // A failed open leaves the object as a new one.
        EXPECT_TRUE(file.GetFileName().empty());
        if (c.existsBefore) {
            EXPECT_EQ(rig::ReadFileBytes(path), kHundredBytes);
        }
        return;
    }
    EXPECT_EQ(file.GetFileName(), path.wstring());
    EXPECT_EQ(file.GetPosition(), 0);

    // Flush is part of the guarded call, so a failure that appears only when buffered bytes go out
    // also counts as not writable.
    const bool wrote = !ThrowsCException([&] {
        file.Write("AB", 2);
        file.Flush();
    });
    EXPECT_EQ(wrote, c.writable);
    file.Close();
    if (c.writable) {
        // Writing starts at the beginning and cuts nothing off.
        const std::string expected = c.sizeAfterOpen == 0 ? std::string("AB") : "AB" + kHundredBytes.substr(2);
        // A file that kept its 100 bytes now reads "AB234..." and is still 100 long; one that was
        // created or emptied holds "AB" alone.
        EXPECT_EQ(rig::ReadFileBytes(path), expected);
    } else if (c.existsBefore) {
        EXPECT_EQ(rig::ReadFileBytes(path), kHundredBytes);
    }
}

// The rows fix how the bits combine: 0x1000 creates or empties the file only together with 1 or 2,
// and alone it fails without touching the disk. 0x4000 changes no outcome here, so 0x5001 behaves
// as 0x1001, and 0x0101 behaves as 0x0001.
INSTANTIATE_TEST_SUITE_P(
    Table, CFileFlags,
    ::testing::Values(FlagsCase{"ReadExisting", 0x0000, true, true, 100, false},
                      FlagsCase{"ReadMissing", 0x0000, false, false, -1, false},
                      FlagsCase{"WriteExisting", 0x0001, true, true, 100, true},
                      FlagsCase{"ReadWriteExisting", 0x0002, true, true, 100, true},
                      FlagsCase{"WriteMissing", 0x0001, false, false, -1, false},
                      FlagsCase{"ReadWriteMissing", 0x0002, false, false, -1, false},
                      FlagsCase{"WriteCreateExisting", 0x1001, true, true, 0, true},
                      FlagsCase{"WriteCreateMissing", 0x1001, false, true, 0, true},
                      FlagsCase{"ReadWriteCreateMissing", 0x1002, false, true, 0, true},
                      FlagsCase{"CreateAloneExisting", 0x1000, true, false, 100, false},
                      FlagsCase{"CreateAloneMissing", 0x1000, false, false, -1, false},
                      FlagsCase{"TextRead", 0x4000, true, true, 100, false},
                      FlagsCase{"TextWriteCreate", 0x5001, false, true, 0, true},
                      FlagsCase{"OtherBitsIgnored", 0x0101, true, true, 100, true}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

class CFileOnDisk : public ::testing::Test {
protected:
    rig::TempFolder dir{"TMPDIR"};
    // Initialised from dir, so it must stay declared after it: members are built in declaration
    // order.
    fs::path path = dir.Path() / "data.bin";
};

TEST_F(CFileOnDisk, WritesBytesUnchanged) {
    // The explicit length keeps the bytes after the embedded null. Line ends and 0x1A are what a
    // text-mode stream may translate or take as the end of the file.
    const std::string bytes("a\nb\r\n\0\xff\x1a z", 10);
    {
        // There is no Close call: the destructor at the end of the scope has to bring the bytes to
        // disk before they are read back.
        CFile file;
        ASSERT_EQ(file.Open(path.wstring().c_str(), 4097), 1);
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    EXPECT_EQ(rig::ReadFileBytes(path), bytes);
}

TEST_F(CFileOnDisk, ReadsBackWhatItWrote) {
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    file.Write("0123456789", 10);
    EXPECT_EQ(file.Seek(0, CFile::begin), 0);
    char buffer[100] = {};
    // A read past the end returns what there was and leaves the file usable.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file.Seek(2, CFile::begin), 2);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // A null buffer reads as zero bytes here, whereas Write throws for one.
    EXPECT_EQ(file.Read(nullptr, 3), 0u);
}

TEST_F(CFileOnDisk, SeekOrigins) {
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    file.Write("0123456789", 10);
    // With ten bytes in the file the steps are 10 - 3 = 7, then 7 + 2 = 9, then 9 - 4 = 5.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7);
    EXPECT_EQ(file.Seek(2, CFile::current), 9);
    // Any origin other than 0 and 2 counts from the current position.
    EXPECT_EQ(file.Seek(-4, 7), 5);
    EXPECT_EQ(file.SeekToEnd(), 10);
    // A position before the start is refused; the file stays usable where it was.
    EXPECT_EQ(file.Seek(-20, CFile::begin), -1);
    EXPECT_EQ(file.GetPosition(), 10);
    // Writing at 10 extends the file to 11, which shows that the refused seek left neither an
    // error state nor a moved position.
    EXPECT_FALSE(ThrowsCException([&] { file.Write("X", 1); }));
    EXPECT_EQ(file.GetLength(), 11);
}

TEST_F(CFileOnDisk, GetLengthKeepsThePosition) {
    rig::WriteFileBytes(path, kHundredBytes);
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x0001), 1);
    EXPECT_EQ(file.Seek(37, CFile::begin), 37);
    EXPECT_EQ(file.GetLength(), 100);
    EXPECT_EQ(file.GetPosition(), 37);
    char c = 0;
    // Reads a byte to test the real position, not just the reported one: offset 37 holds '7'.
    ASSERT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, '7');
}

TEST_F(CFileOnDisk, SetLengthCutsAndReopensAtTheEnd) {
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    file.Write(kHundredBytes.data(), 100);
    file.SetLength(10);
    ASSERT_TRUE(file.IsOpen());
    // The reopening drops the create flag, so the file is not cut to zero.
    EXPECT_EQ(fs::file_size(path), 10u);
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.GetLength(), 10);
    // Continues from the position the reopening left, so the new bytes land at offsets 10 and 11.
    file.Write("XY", 2);
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(path), kHundredBytes.substr(0, 10) + "XY");
}

TEST_F(CFileOnDisk, SetLengthCanGrowTheFile) {
    rig::WriteFileBytes(path, "abc");
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x0002), 1);
    // Growing from 3 to 8 fills the gap with five zero bytes and leaves the position at the new
    // end.
    file.SetLength(8);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 8);
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(path), std::string("abc\0\0\0\0\0", 8));
}

TEST_F(CFileOnDisk, ClosedObjectAnswersZeroAndWriteThrows) {
    CFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetFileName().empty());
    EXPECT_EQ(file.Seek(5, CFile::begin), 0);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.SeekToEnd(), 0);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    // Without an open file there is nothing to resize or reopen, so the call must leave the object
    // closed.
    file.SetLength(3);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(ThrowsCException([&] { file.Write("x", 1); }));
    file.Close();
    file.Close();

    // Closed again after use: the same answers, and no write reaches the file.
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    file.Write("abc", 3);
    file.Close();
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_TRUE(ThrowsCException([&] { file.Write("x", 1); }));
    EXPECT_EQ(rig::ReadFileBytes(path), "abc");
}

TEST_F(CFileOnDisk, WriteWithoutBufferThrows) {
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    // The file is open for writing, so the exception can only come from the null buffer.
    EXPECT_TRUE(ThrowsCException([&] { file.Write(nullptr, 1); }));
}

TEST_F(CFileOnDisk, OpenOnAnOpenObjectKeepsTheFirstFile) {
    const fs::path other = dir.Path() / "other.bin";
    CFile file;
    ASSERT_EQ(file.Open(path.wstring().c_str(), 0x1001), 1);
    EXPECT_EQ(file.Open(other.wstring().c_str(), 0x1001), 0);
    // Flags 0x1001 would have created this file, so its absence shows that the second open was
    // refused before it reached the disk.
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(file.GetFileName(), path.wstring());
    file.Write("k", 1);
    file.Close();
    EXPECT_EQ(rig::ReadFileBytes(path), "k");
}

}  // namespace
