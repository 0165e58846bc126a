// FileExists, GetFileVersionString and the version-resource calls beneath it,
// on PE files compiled from resource scripts and on hand-built images.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/fileversion.h"
#include "tests/support/os.h"
#include "tests/support/pe_test_image.h"
#include "tests/support/version_test_support.h"
#include "utilities/fileexists.h"
#include "utilities/fileversion.h"

namespace {

using namespace version_test;
using pe_test::Bytes;

// Tests version lookup at three depths: the version text of a whole file, the raw block obtained
// by the size and read calls, and single queries into a block in memory. Expected values come from
// a table of fixtures or from blocks assembled here, which can be wrapped in a temporary PE file
// so that they pass through the whole lookup. Paths are widened first, as the functions under test
// take wide strings. File existence is checked separately on files, directories and missing paths.
std::wstring W(const fs::path& path) { return path.wstring(); }

TEST(FileVersionString, FixturesGiveTheFileVersionOfTheFirstListedLanguage) {
    for (const VersionCase& fixture : kVersionCases) {
        for (const char* format : kFormats) {
            const fs::path path = FixturePath(fixture.fixture, format);
            // A missing fixture would yield the same empty text as a file that is not PE, so its
            // presence is established first.
            ASSERT_TRUE(fs::is_regular_file(path)) << path;
            EXPECT_EQ(GetFileVersionString(W(path)), fixture.fileVersion) << path;
        }
    }
}

TEST(FileVersionString, PathsThatAreNoPeFileGiveTheEmptyText) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const fs::path text = folder.Path() / "readme.txt";
    // Begins with the MZ signature but is 11 bytes long, too short for the 64-byte DOS header that
    // should follow.
    EXPECT_TRUE(WriteFileBytes(text, Bytes{'M', 'Z', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'}));
    const fs::path empty = folder.Path() / "empty.exe";
    EXPECT_TRUE(WriteFileBytes(empty, Bytes{}));

    for (const fs::path& path : {text, empty, folder.Path(), folder.Path() / "missing.exe"}) {
        EXPECT_EQ(GetFileVersionString(W(path)), L"") << path;
        EXPECT_EQ(platform::GetFileVersionInfoSize(W(path).c_str()), 0u) << path;
    }
}

TEST(FileExistsTest, FilesAndDirectoriesExistOtherPathsDoNot) {
    TempFolder folder;
    const fs::path file = folder.Path() / "Tarnwick.exe";
    EXPECT_TRUE(WriteFileBytes(file, Bytes{'x'}));
    const fs::path directory = folder.Path() / "Corvellan";
    fs::create_directory(directory);

    // One or two trailing slashes still name the directory, while a file below a missing directory
    // counts as missing.
    const struct {
        fs::path path;
        bool exists;
    } cases[] = {
        {file, true},
        {directory, true},
        {directory.string() + "/", true},
        {directory.string() + "//", true},
        {folder.Path() / "missing.exe", false},
        {folder.Path() / "missing" / "Tarnwick.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(W(c.path)), c.exists) << c.path;
}

// The block exactly as the file stores it, through the size/read pair.
Bytes LoadBlock(const fs::path& path) {
    // Size 0 gives an empty vector, and the check below tests for that before it reads, so the
    // read call never gets an empty buffer. Callers must take an empty result as failure.
    Bytes block(platform::GetFileVersionInfoSize(W(path).c_str()));
    if (block.empty() || !platform::GetFileVersionInfo(W(path).c_str(), static_cast<uint32_t>(block.size()), block.data()))
        return {};
    return block;
}

TEST(FileVersionInfo, BlockIsTheResourceItself) {
    const Bytes file = ReadFileBytes<Bytes>(FixturePath("dotted", ""));
    const size_t keyAt = pe_test::FindKey(file, u"VS_VERSION_INFO");
    ASSERT_NE(keyAt, std::string::npos);
    // Three 16-bit words come before a node's key: total length, value length and type. The node
    // therefore starts 6 bytes earlier, and its first word tells how many bytes to take.
    const size_t start = keyAt - 6;
    // Cut straight from the bytes of the file, so the expected block does not depend on the calls
    // under test.
    const Bytes stored(file.begin() + static_cast<long>(start),
                       file.begin() + static_cast<long>(start + pe_test::Get16(file, start)));
    const Bytes block = LoadBlock(FixturePath("dotted", ""));
    // The system's own call (Windows) asks for room after the resource, for
    // its own use; the POSIX stand-in hands out the resource alone.
    ASSERT_GE(block.size(), stored.size());
    EXPECT_EQ(Bytes(block.begin(), block.begin() + static_cast<long>(stored.size())), stored);
    if (!rig::RunsOnWindows()) {
        EXPECT_EQ(block.size(), stored.size());
    }
}

TEST(FileVersionInfo, ShortCopiesNeverLeadQueriesPastTheCopy) {
    const std::wstring path = W(FixturePath("twolang", ""));
    const uint32_t full = platform::GetFileVersionInfoSize(path.c_str());
    ASSERT_GT(full, 6u);
    // One byte less than the three header words, so the read must refuse it; from 6 bytes on, the
    // loop below expects a shortened copy to succeed.
    uint8_t tiny[5];
    EXPECT_FALSE(platform::GetFileVersionInfo(path.c_str(), sizeof tiny, tiny));

    // Value lengths come in bytes for binary nodes and in UTF-16 units for text.
    const struct {
        const wchar_t* subBlock;
        size_t unitSize;
    } queries[] = {{L"\\", 1}, {L"\\VarFileInfo\\Translation", 1}, {L"\\StringFileInfo\\040704B0\\FileVersion", 2}};
    for (uint32_t size = 6; size <= full; ++size) {
        // Sized exactly to the copy, so the end of the vector is the limit that values are
        // measured against.
        Bytes copy(size);
        ASSERT_TRUE(platform::GetFileVersionInfo(path.c_str(), size, copy.data())) << size;
        for (const auto& query : queries) {
            const void* value = nullptr;
            uint32_t length = 0;
            // A cut block may well lack the entry; only a value reported as found has to lie
            // inside the copy.
            if (!platform::VerQueryValue(copy.data(), query.subBlock, &value, &length)) continue;
            const auto* begin = static_cast<const uint8_t*>(value);
            EXPECT_GE(begin, copy.data()) << size;
            EXPECT_LE(begin + length * query.unitSize, copy.data() + size) << size << " " << query.subBlock;
        }
    }
    // The loop would also pass if no query ever found anything, so the full copy must yield the
    // text.
    const void* value = nullptr;
    uint32_t length = 0;
    Bytes copy(full);
    ASSERT_TRUE(platform::GetFileVersionInfo(path.c_str(), full, copy.data()));
    EXPECT_TRUE(platform::VerQueryValue(copy.data(), L"\\StringFileInfo\\040704B0\\FileVersion", &value, &length));
}

struct QueryCase {
    const wchar_t* subBlock;
    bool found;
    // Left empty for queries that should find nothing, where it is not compared.
    Bytes value;  // expected bytes (text: UTF-16LE with its null)
    size_t unitSize = 1;  // bytes per unit of the reported length
};

// Writes the low byte first whatever the host's byte order, so U+03B2 becomes B2 03, and always
// appends a two-byte null.
Bytes Utf16Bytes(const std::u16string& text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST(VerQueryValueTest, WalksTheTreeWithKeysComparedWithoutCase) {
    const Bytes block = pe_test::SimpleVersionBlock(u"5.2.3.4");
    // Keys must match over their whole length: 040904B and 040904B00 miss the table 040904B0 by
    // one digit. A path must also start at the top level and stop at an existing node. The
    // translation bytes 09 04 B0 04 are the words 0x0409 and 0x04B0, the pair that spells that
    // table's name.
    const QueryCase cases[] = {
        {L"\\VarFileInfo\\Translation", true, Bytes{0x09, 0x04, 0xB0, 0x04}},
        {L"\\VARFILEINFO\\translation", true, Bytes{0x09, 0x04, 0xB0, 0x04}},
        {L"\\StringFileInfo\\040904B0\\FileVersion", true, Utf16Bytes(u"5.2.3.4"), 2},
        {L"\\stringfileinfo\\040904b0\\FILEVERSION", true, Utf16Bytes(u"5.2.3.4"), 2},
        {L"\\StringFileInfo\\040904B0\\CompanyName", true, Utf16Bytes(u"R9 Solutions"), 2},
        {L"\\StringFileInfo\\040904B0\\ProductVersion", false, {}},
        {L"\\StringFileInfo\\040904B\\FileVersion", false, {}},
        {L"\\StringFileInfo\\040904B00\\FileVersion", false, {}},
        {L"\\StringFileInfo\\040904B0\\FileVersion\\Deeper", false, {}},
        {L"\\StringFileInfo\\040704B0\\FileVersion", false, {}},
        {L"\\Translation", false, {}},
    };
    for (const QueryCase& c : cases) {
        const void* value = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(platform::VerQueryValue(block.data(), c.subBlock, &value, &length), c.found) << c.subBlock;
        if (!c.found) continue;
        ASSERT_EQ(length * c.unitSize, c.value.size()) << c.subBlock;
        EXPECT_EQ(std::memcmp(value, c.value.data(), c.value.size()), 0) << c.subBlock;
    }
}

TEST(VerQueryValueTest, RootNamesTheFixedFileInfo) {
    const Bytes block = LoadBlock(FixturePath("dotted", ""));
    ASSERT_FALSE(block.empty());
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(platform::VerQueryValue(block.data(), L"\\", &value, &length));
    // The fixed information is binary, so its length is in bytes: thirteen 32-bit fields.
    ASSERT_EQ(length, 52u);
    const Bytes fixed(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + length);
    EXPECT_EQ(pe_test::Get32(fixed, 0), 0xFEEF04BDu);
    // Each 32-bit field packs two version parts, the first in its high half: 5 and 2 give
    // 0x00050002.
    EXPECT_EQ(pe_test::Get32(fixed, 8), 0x00050002u);   // FILEVERSION 5,2,...
    EXPECT_EQ(pe_test::Get32(fixed, 12), 0x00030004u);  // ...,3,4
}

// GetFileVersionString on a hand-built PE file holding `block`.
std::wstring VersionOfImage(const Bytes& block, bool pe32Plus = true) {
    TempFolder folder;
    const fs::path path = folder.Path() / "Tarnwick.exe";
    // EXPECT and not ASSERT, since googletest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(WriteFileBytes(path, pe_test::BuildPeImage(pe32Plus, block).bytes));
    return GetFileVersionString(W(path));
}

TEST(FileVersionString, TextIsReadWithinItsLengthAndUpToItsNull) {
    using pe_test::VersionNode;
    // Builds a well-formed tree and then overwrites only the value length, the second word of the
    // FileVersion node. storedLength counts UTF-16 units. The node's total length stays correct,
    // so it still bounds the value when the claimed length is false.
    auto blockWithValue = [](const Bytes& value, uint16_t storedLength) {
        VersionNode fileVersion{u"FileVersion", true, value, {}};
        VersionNode root{u"VS_VERSION_INFO", false, Bytes(52), {}};
        root.children.push_back(pe_test::BlockNode(u"StringFileInfo", {pe_test::BlockNode(u"040904B0", {fileVersion})}));
        root.children.push_back(pe_test::BlockNode(u"VarFileInfo", {pe_test::TranslationNode({{0x0409, 0x04B0}})}));
        Bytes block;
        pe_test::AppendNode(root, block);
        const size_t at = pe_test::FindKey(block, u"FileVersion") - 6;
        pe_test::Put16(block, at + 2, storedLength);
        return block;
    };
    Bytes noNull = Utf16Bytes(u"5.2.3.4");
    // Drops the two bytes of the null that Utf16Bytes appended.
    noNull.resize(noNull.size() - 2);
    Bytes embeddedNull = Utf16Bytes(u"5.2");
    const Bytes tail = Utf16Bytes(u"junk");
    // The value is now "5.2", a null, "junk" and a null: 4 + 5 = 9 units, the length its case
    // stores, so only the inner null can end the text early.
    embeddedNull.insert(embeddedNull.end(), tail.begin(), tail.end());

    // A lone surrogate has no place in text where wchar_t holds whole code
    // points (Linux), which takes the replacement character for it; where
    // wchar_t holds UTF-16 units (Windows) it stays as the file has it.
    const struct {
        const char* what;
        Bytes block;
        std::wstring expected;
        // Filled only where the two platforms differ; an empty string means that expected holds on
        // both.
        std::wstring onWindows = {};
    } cases[] = {
        {"no terminating null", blockWithValue(noNull, 7), L"5.2.3.4"},
        {"length shorter than the text", blockWithValue(Utf16Bytes(u"5.2.3.4"), 3), L"5.2"},
        {"length past the node", blockWithValue(Utf16Bytes(u"5.2.3.4"), 0x7FFF), L"5.2.3.4"},
        {"length past the node, no null", blockWithValue(noNull, 0x7FFF), L"5.2.3.4"},
        {"null inside", blockWithValue(embeddedNull, 9), L"5.2"},
        {"empty value", blockWithValue(Utf16Bytes(u""), 1), L""},
        {"zero length", blockWithValue(Utf16Bytes(u"5.2.3.4"), 0), L""},
        {"non-ASCII", pe_test::SimpleVersionBlock(u"5.2 \u03B2\u00EAta"), L"5.2 \u03B2\u00EAta"},
        {"surrogate pair", pe_test::SimpleVersionBlock(u"5.2 \U0001F600"), L"5.2 \U0001F600"},
        {"lone surrogate", pe_test::SimpleVersionBlock(std::u16string(u"5.2 ") + char16_t(0xD800) + u"x"),
         L"5.2 \uFFFDx", std::wstring(L"5.2 ") + wchar_t(0xD800) + L"x"},
    };
    for (const auto& c : cases) {
        const std::wstring& expected = rig::RunsOnWindows() && !c.onWindows.empty() ? c.onWindows : c.expected;
        EXPECT_EQ(VersionOfImage(c.block), expected) << c.what;
    }
}

// The first language and code page pair alone selects the string table, written as eight hex
// digits: 0x0407 and 0x04B0 lead to 040704B0 and so to "2.2", although 040904B0 comes first in the
// block. If that table is absent the result is empty, even when a later pair would match.
TEST(FileVersionString, OnlyTheFirstTranslationIsTried) {
    const struct {
        const char* what;
        Bytes block;
        std::wstring expected;
    } cases[] = {
        {"first of two", pe_test::VersionBlock({{u"040904B0", u"1.1"}, {u"040704B0", u"2.2"}}, {{0x0407, 0x04B0}, {0x0409, 0x04B0}}),
         L"2.2"},
        {"first has no table", pe_test::VersionBlock({{u"040904B0", u"1.1"}}, {{0x0407, 0x04B0}, {0x0409, 0x04B0}}), L""},
        {"code page tells tables apart",
         pe_test::VersionBlock({{u"040904B0", u"1.1"}, {u"040904E4", u"3.3"}}, {{0x0409, 0x04E4}}), L"3.3"},
        {"no translation entry", pe_test::VersionBlock({{u"040904B0", u"1.1"}}, {}), L""},
        {"language neutral", pe_test::VersionBlock({{u"000004B0", u"4.4"}}, {{0x0000, 0x04B0}}), L"4.4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionOfImage(c.block, true), c.expected) << c.what;
        // PE32 and PE32+ optional headers put the data directories at different offsets, so the
        // same block is also looked up through the second layout.
        EXPECT_EQ(VersionOfImage(c.block, false), c.expected) << c.what << " (PE32)";
    }
}

}  // namespace
