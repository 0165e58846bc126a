// Hostile version blocks: a lookup answers "not found" or a shorter value,
// never reads past the block or its node, never loops.
#include <gtest/gtest.h>

#include <string>

#include "platform/versiontree.h"
#include "tests/support/pe_test_image.h"

namespace {

using pe_test::Bytes;
using pe_test::Put16;

// Damage inside the block hides only what it touches.
TEST(FileVersionMalformed, DamageInsideTheBlockStaysLocal) {
    Bytes block = pe_test::SimpleVersionBlock(u"5.2.3.4");
    Put16(block, pe_test::FindKey(block, u"CompanyName") - 6, 0);

    const void* value = nullptr;
    uint32_t length = 0;
    // A zero-length node ends the walk through its siblings: FileVersion,
    // which follows it, is out of reach, but the translation table is not.
    EXPECT_FALSE(platform::FindVersionValue(block.data(), block.size(), u"\\StringFileInfo\\040904B0\\FileVersion",
                                                 &value, &length));
    EXPECT_TRUE(platform::FindVersionValue(block.data(), block.size(), u"\\VarFileInfo\\Translation", &value,
                                                &length));
    EXPECT_EQ(length, 4u);
}

TEST(FileVersionMalformed, ValueLengthsNeverReachPastTheirNode) {
    Bytes block = pe_test::SimpleVersionBlock(u"5.2.3.4");
    const size_t node = pe_test::FindKey(block, u"FileVersion") - 6;
    const size_t nodeEnd = node + pe_test::Get16(block, node);
    Put16(block, node + 2, 0x7FFF);  // characters claimed
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(platform::FindVersionValue(block.data(), block.size(), u"\\StringFileInfo\\040904B0\\FileVersion",
                                                &value, &length));
    EXPECT_EQ(static_cast<const uint8_t*>(value) + 2 * length, block.data() + nodeEnd);
    EXPECT_EQ(length, 8u);  // "5.2.3.4" and its null

    const size_t translation = pe_test::FindKey(block, u"Translation") - 6;
    Put16(block, translation + 2, 0xFFFF);  // bytes claimed
    ASSERT_TRUE(platform::FindVersionValue(block.data(), block.size(), u"\\VarFileInfo\\Translation", &value,
                                                &length));
    EXPECT_EQ(length, 4u);
}

TEST(FileVersionMalformed, BlocksCutAtEveryLengthAreNeverReadPastTheirEnd) {
    const Bytes whole = pe_test::VersionBlock({{u"040904B0", u"1.1"}, {u"040704B0", u"2.2"}}, {{0x0407, 0x04B0}});
    for (size_t size = 0; size <= whole.size(); ++size) {
        // A copy of exactly `size` bytes, so that a sanitizer sees any overrun.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        for (const std::u16string query : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040704B0\\FileVersion"}) {
            const void* value = nullptr;
            uint32_t length = 0;
            const bool found = platform::FindVersionValue(cut.data(), cut.size(), query, &value, &length);
            if (size == whole.size()) {
                EXPECT_TRUE(found) << "whole block";
            }
            if (!found) continue;
            const auto* begin = static_cast<const uint8_t*>(value);
            const size_t bytes = length * (query.find(u"StringFileInfo") != std::u16string::npos ? 2 : 1);
            EXPECT_LE(begin + bytes, cut.data() + cut.size()) << size;
        }
    }
}

}  // namespace
