// Truncated and hostile PE files read by the POSIX stand-ins' own reader: the
// probe answers "no version information" (the empty text), never crashes,
// never loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "platform/fileversion.h"
#include "platform/posix/pe_resource.h"
#include "platform/versiontree.h"
#include "tests/support/pe_test_image.h"
#include "tests/support/version_test_support.h"
#include "utilities/fileversion.h"

namespace {

using namespace version_test;
using pe_test::Bytes;
using pe_test::PeImage;
using pe_test::Put16;
using pe_test::Put32;

// End of the version resource in the file: every byte before it is needed.
size_t VersionBlockEnd(const Bytes& file) {
    // FindKey gives the offset of the key's text. Three 16-bit fields stand before it in a version
    // node (length, value length, type), so the node starts 6 bytes earlier.
    const size_t keyAt = pe_test::FindKey(file, u"VS_VERSION_INFO");
    if (keyAt == std::string::npos) return std::string::npos;
    // The node's first field is its whole length, so start plus length is the offset just past the
    // block.
    return keyAt - 6 + pe_test::Get16(file, keyAt - 6);
}

TEST(FileVersionMalformed, FixturesCutAtEveryLengthGiveTheTextOnlyWhenTheResourceIsWhole) {
    TempFolder folder;
    const fs::path path = folder.Path() / "Tarnwick.exe";
    // One layout with a single language and one with two; both formats.
    for (const VersionCase& fixture : kVersionCases) {
        // Cutting at each length runs the probe once per byte of the file, so only two layouts are
        // taken.
        if (std::string(fixture.fixture) != "dotted" && std::string(fixture.fixture) != "twolang") continue;
        for (const char* format : kFormats) {
            const Bytes whole = ReadFileBytes<Bytes>(FixturePath(fixture.fixture, format));
            const size_t needed = VersionBlockEnd(whole);
            // Without the key there is no boundary to compare with, and npos would make each cut
            // expect the empty text.
            ASSERT_NE(needed, std::string::npos) << fixture.fixture << format;
            ASSERT_LE(needed, whole.size());
            // Written once per fixture: the loop only shortens the file, so the bytes that remain
            // are still the original ones.
            EXPECT_TRUE(WriteFileBytes(path, whole));
            // Cut the same file shorter and shorter, through every header,
            // directory, data entry and the block itself.
            for (size_t length = whole.size() + 1; length-- > 0;) {
                // The loop tests before it decrements, so the unsigned counter runs from the full
                // size down to 0 and stops: a 3-byte file is tried at 3, 2, 1 and 0.
                ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
                // Bytes after the block are not needed, so the text must survive until the cut
                // takes the block's last byte.
                const std::wstring expected = length >= needed ? fixture.fileVersion : L"";
                // ASSERT ends the test at the first wrong length; otherwise one fault could repeat
                // for thousands of cuts.
                ASSERT_EQ(GetFileVersionString(path.wstring()), expected)
                    << fixture.fixture << format << " cut at " << length << " (needs " << needed << ")";
            }
        }
    }
}

struct Mutation {
    const char* what;
    // Changes the image it is given in place, so the caller passes a copy.
    std::function<void(PeImage&)> apply;
    // Also decides what the test asserts: when false, the size query must answer 0 as well.
    bool insideBlock = false;  // the block is still handed out; queries fail
};

// Each case damages one field of an otherwise good image.
const Mutation kMutations[] = {
    {"no MZ signature", [](PeImage& i) { i.bytes[1] = 'X'; }},
    {"PE header past the end", [](PeImage& i) { Put32(i.bytes, 0x3C, static_cast<uint32_t>(i.bytes.size())); }},
    {"PE header offset near 4 GiB", [](PeImage& i) { Put32(i.bytes, 0x3C, 0xFFFFFFFE); }},
    {"no PE signature", [](PeImage& i) { i.bytes[i.peHeader + 2] = 'X'; }},
    {"unknown optional header", [](PeImage& i) { Put16(i.bytes, i.optionalHeader, 0x107); }},
    {"optional header too short for the resource directory",
     [](PeImage& i) { Put16(i.bytes, i.coffHeader + 16, static_cast<uint16_t>(i.resourceDirectory - i.optionalHeader)); }},
    {"only two data directories", [](PeImage& i) { Put32(i.bytes, i.rvaCount, 2); }},
    {"no resource directory", [](PeImage& i) { Put32(i.bytes, i.resourceDirectory, 0); }},
    {"empty resource directory", [](PeImage& i) { Put32(i.bytes, i.resourceDirectory + 4, 0); }},
    {"resources outside every section", [](PeImage& i) { Put32(i.bytes, i.resourceDirectory, 0x9000); }},
    {"resources in the last byte of the section", [](PeImage& i) { Put32(i.bytes, i.resourceDirectory, 0x1000 + 0x1FF); }},
    {"no sections", [](PeImage& i) { Put16(i.bytes, i.coffHeader + 2, 0); }},
    {"65535 sections", [](PeImage& i) { Put16(i.bytes, i.coffHeader + 2, 0xFFFF); }},
    {"section data past the end", [](PeImage& i) { Put32(i.bytes, i.sectionHeader + 20, 0x10000); }},
    {"section data offset near 4 GiB", [](PeImage& i) { Put32(i.bytes, i.sectionHeader + 20, 0xFFFFFF00); }},
    {"section larger than the file",
     [](PeImage& i) {
         // Virtual size, raw size, directory size and data size all grow together, so the headers
         // agree with one another and only the real length of the file contradicts them.
         Put32(i.bytes, i.sectionHeader + 8, 0xFFFFFFFF);
         Put32(i.bytes, i.sectionHeader + 16, 0xFFFFFFFF);
         Put32(i.bytes, i.resourceDirectory + 4, 0xFFFFFFFF);
         Put32(i.bytes, i.dataEntry + 4, 0xFFFFFF00);
     }},
    {"section address near 4 GiB",
     [](PeImage& i) {
         // The directory address moves with the section, so the lookup still falls inside it. In
         // 32 bits, 0xFFFFF000 plus 0x1000 wraps to 0, which a range check has to survive.
         Put32(i.bytes, i.sectionHeader + 12, 0xFFFFF000);
         Put32(i.bytes, i.resourceDirectory, 0xFFFFF000);
     }},
    {"root lists 65535 + 65535 entries",
     [](PeImage& i) {
         // The two counts, of named and of numbered entries, add up to 131070. A 16-bit sum would
         // wrap to 65534, and at 8 bytes an entry the list would need 1048560 bytes.
         Put16(i.bytes, i.rootDirectory + 12, 0xFFFF);
         Put16(i.bytes, i.rootDirectory + 14, 0xFFFF);
     }},
    {"root directory points at itself", [](PeImage& i) { Put32(i.bytes, i.versionTypeEntry + 4, 0x80000000u); }},
    {"name directory points at itself",
     [](PeImage& i) { Put32(i.bytes, i.nameEntry + 4, 0x80000000u | static_cast<uint32_t>(i.nameDirectory - PeImage::kRaw)); }},
    {"name directory points back at the root", [](PeImage& i) { Put32(i.bytes, i.nameEntry + 4, 0x80000000u); }},
    {"language directory points at itself",
     [](PeImage& i) {
         // The high bit marks an offset to another directory, counted from the start of the
         // resources, hence the subtraction of kRaw. The language level should lead to a data
         // entry, so a reader that kept following directories would never finish.
         Put32(i.bytes, i.languageEntry + 4, 0x80000000u | static_cast<uint32_t>(i.languageDirectory - PeImage::kRaw));
     }},
    {"directory past the resources", [](PeImage& i) { Put32(i.bytes, i.versionTypeEntry + 4, 0x80000000u | 0x7FFFFFF0u); }},
    {"version type is a leaf", [](PeImage& i) { Put32(i.bytes, i.versionTypeEntry + 4, 0x50); }},
    {"no version type", [](PeImage& i) { Put32(i.bytes, i.versionTypeEntry, 17); }},
    {"version type given by name", [](PeImage& i) { Put32(i.bytes, i.versionTypeEntry, 0x80000000u | 16); }},
    {"no names", [](PeImage& i) { Put16(i.bytes, i.nameDirectory + 14, 0); }},
    {"no languages", [](PeImage& i) { Put16(i.bytes, i.languageDirectory + 14, 0); }},
    {"data entry past the resources", [](PeImage& i) { Put32(i.bytes, i.languageEntry + 4, 0x7FFFFFF8); }},
    // The section goes on past the declared end of the resources; only the
    // declared size says the entry is cut.
    {"resources end inside the data entry",
     [](PeImage& i) { Put32(i.bytes, i.resourceDirectory + 4, static_cast<uint32_t>(i.dataEntry + 8 - PeImage::kRaw)); }},
    {"data past the end of the file",
     [](PeImage& i) { Put32(i.bytes, i.dataEntry, PeImage::kSectionRva + static_cast<uint32_t>(i.bytes.size())); }},
    {"data address near 4 GiB", [](PeImage& i) { Put32(i.bytes, i.dataEntry, 0xFFFFFFFC); }},
    {"data size past the section", [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, 0x10000); }},
    {"data size near 4 GiB", [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, 0xFFFFFFFF); }},
    // The file goes on, but the resource's last byte lies past the
    // section's data: what the loader maps there is zeros, not the file.
    {"data past the section's raw data",
     [](PeImage& i) {
         // Where the block ends, counted from the start of the section's data. With a block at
         // 0x60 and 0x100 bytes long, the end is 0x160 and the raw size becomes 0x15F, one byte
         // too few.
         const uint32_t end = static_cast<uint32_t>(i.block - PeImage::kRaw) + pe_test::Get32(i.bytes, i.dataEntry + 4);
         Put32(i.bytes, i.sectionHeader + 16, end - 1);
     }},
    {"data shorter than a node header", [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, 4); }},
    {"data shorter than the block claims",
     [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, pe_test::Get16(i.bytes, i.block) - 1u); }},
    {"block length zero", [](PeImage& i) { Put16(i.bytes, i.block, 0); }},
    {"block length shorter than its header", [](PeImage& i) { Put16(i.bytes, i.block, 5); }},
    {"root key without its null",
     [](PeImage& i) {
         // Read before the overwrite; the loop starts behind the 6-byte header, so the length
         // field stays intact and the block is still handed out.
         const size_t length = pe_test::Get16(i.bytes, i.block);
         // Fills the key and all that follows it, so a search for the terminating null runs up to
         // the block's end and must stop there.
         for (size_t at = i.block + 6; at < i.block + length; ++at) i.bytes[at] = 'A';
     }, true},
    {"child of zero length",
     [](PeImage& i) { Put16(i.bytes, pe_test::FindKey(i.bytes, u"StringFileInfo") - 6, 0); }, true},
    {"child longer than its parent",
     [](PeImage& i) { Put16(i.bytes, pe_test::FindKey(i.bytes, u"VarFileInfo") - 6, 0x7FFF); }, true},
    {"translation shorter than one entry",
     [](PeImage& i) { Put16(i.bytes, pe_test::FindKey(i.bytes, u"Translation") - 4, 2); }, true},
};

// Writes one damaged image after another over the same path and probes each through the same
// public call as a real executable.
TEST(FileVersionMalformed, DamagedImagesGiveTheEmptyText) {
    TempFolder folder;
    const fs::path path = folder.Path() / "Tarnwick.exe";
    // PE32 and PE32+ place the data directories at different offsets in the optional header, so
    // each damage is tried in both layouts.
    for (const bool pe32Plus : {true, false}) {
        // Serves as the pattern for the damaged copies and is itself probed first; if that fails,
        // the ASSERT stops the test, since empty results would then prove nothing.
        PeImage good = pe_test::BuildPeImage(pe32Plus, pe_test::SimpleVersionBlock(u"5.2.3.4"));
        EXPECT_TRUE(WriteFileBytes(path, good.bytes));
        // The undamaged image shows the damage is what makes the difference.
        ASSERT_EQ(GetFileVersionString(path.wstring()), L"5.2.3.4") << (pe32Plus ? "PE32+" : "PE32");
        for (const Mutation& mutation : kMutations) {
            // A fresh copy for each case keeps one damage from adding to the next.
            PeImage image = good;
            mutation.apply(image);
            EXPECT_TRUE(WriteFileBytes(path, image.bytes));
            EXPECT_EQ(GetFileVersionString(path.wstring()), L"") << mutation.what << (pe32Plus ? " (PE32+)" : " (PE32)");
            // Damage inside the block leaves its outer length valid, so the size query may still
            // succeed; there only the empty text is required.
            if (!mutation.insideBlock) {
                EXPECT_EQ(platform::GetFileVersionInfoSize(path.wstring().c_str()), 0u)
                    << mutation.what << (pe32Plus ? " (PE32+)" : " (PE32)");
            }
        }
    }
}

}  // namespace
