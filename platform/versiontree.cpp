/*
 * Looks up a value in a version resource block by walking its tree of nested nodes along a
 * backslash-separated path. The lookup parses the root, then for each path name scans the current
 * node's children, parsing one at a time against the parent's end. Nothing is copied or cached:
 * nodes hold offsets from the block's start, and the result points into the caller's block, so it
 * lasts only as long as that block.
 */
#include "platform/versiontree.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "base/encoding.h"

namespace platform {

namespace {

using base::ReadLe16;

constexpr size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType
constexpr uint16_t kNodeTypeText = 1;

size_t Align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// One node of the VS_VERSIONINFO tree, every part inside [start, end).
struct Node {
    size_t start = 0;
    size_t end = 0;
    size_t keyStart = 0;
    size_t keyUnits = 0;
    size_t valueStart = 0;
    // In bytes even for text, and already clamped to the node.
    size_t valueBytes = 0;
    bool text = false;
    // Alignment can put this past `end`, which means no children.
    size_t childrenStart = 0;
};

std::optional<Node> ParseNode(const uint8_t* block, size_t offset, size_t limit) {
    // The order matters: `limit - offset` would wrap round if `offset` were larger.
    if (offset > limit || kNodeHeaderSize > limit - offset) return std::nullopt;
    const size_t length = ReadLe16(block + offset);
    if (length < kNodeHeaderSize || length > limit - offset) return std::nullopt;
    Node node;
    node.start = offset;
    node.end = offset + length;
    node.text = ReadLe16(block + offset + 4) == kNodeTypeText;

    node.keyStart = offset + kNodeHeaderSize;
    size_t keyEnd = node.keyStart;
    while (true) {
        if (keyEnd + 2 > node.end) return std::nullopt;  // a key without its terminating null
        if (ReadLe16(block + keyEnd) == 0) break;
        keyEnd += 2;
    }
    node.keyUnits = (keyEnd - node.keyStart) / 2;

    // The stored value length may claim more than the node holds; what is
    // handed out never reaches past the node.
    node.valueStart = std::min(Align4(keyEnd + 2), node.end);
    // Text nodes state their length in 16-bit units, others in bytes.
    const size_t stored = static_cast<size_t>(ReadLe16(block + offset + 2)) * (node.text ? 2 : 1);
    node.valueBytes = std::min(stored, node.end - node.valueStart);
    // Drops half a unit left by clamping: 7 bytes become 6.
    if (node.text) node.valueBytes &= ~static_cast<size_t>(1);
    node.childrenStart = Align4(node.valueStart + node.valueBytes);
    return node;
}

char32_t FoldCase(char16_t unit) {
    if (unit < 0x80) return base::AsciiLower<char32_t>(unit);
    if (base::IsSurrogate(unit)) return unit;
    // Beyond ASCII the match depends on the process's C locale.
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(unit)));
}

bool KeyEquals(const uint8_t* block, const Node& node, const char16_t* key, size_t units) {
    if (node.keyUnits != units) return false;
    for (size_t i = 0; i < units; ++i) {
        if (FoldCase(ReadLe16(block + node.keyStart + 2 * i)) != FoldCase(key[i])) return false;
    }
    return true;
}

// Every child starts after its parent's header and ends inside its parent, so
// each step goes strictly forwards or strictly inwards: the walk ends.
std::optional<Node> FindChild(const uint8_t* block, const Node& parent, const char16_t* key, size_t units) {
    for (size_t offset = parent.childrenStart; offset < parent.end;) {
        const std::optional<Node> child = ParseNode(block, offset, parent.end);
        // A malformed child ends the search, since its length is what locates the next sibling.
        if (!child) return std::nullopt;
        if (KeyEquals(block, *child, key, units)) return child;
        offset = Align4(child->end);
    }
    return std::nullopt;
}

}  // namespace

uint16_t VersionBlockLength(const void* block) { return ReadLe16(static_cast<const uint8_t*>(block)); }

// Empty names are skipped, so "" and "\" both give the root's value. `length` counts units for
// text and bytes otherwise; on failure neither output is touched.
bool FindVersionValue(const uint8_t* block, size_t blockSize, const std::u16string& subBlock, const void** value,
                      uint32_t* length) {
    if (block == nullptr || value == nullptr || length == nullptr) return false;
    std::optional<Node> node = ParseNode(block, 0, blockSize);
    if (!node) return false;
    size_t position = 0;
    while (position < subBlock.size()) {
        // With no further backslash, `find` gives npos, which becomes the path's size.
        const size_t next = std::min(subBlock.find(u'\\', position), subBlock.size());
        if (next > position) {
            node = FindChild(block, *node, subBlock.data() + position, next - position);
            if (!node) return false;
        }
        position = next + 1;
    }
    *value = block + node->valueStart;
    *length = static_cast<uint32_t>(node->text ? node->valueBytes / 2 : node->valueBytes);
    return true;
}

}  // namespace platform
