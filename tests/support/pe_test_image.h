// Hand-built PE images and VS_VERSIONINFO blocks for the version-reader tests:
// small, fully known layouts whose every field a test can overwrite.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pe_test {

using Bytes = std::vector<uint8_t>;

// Builds PE files in memory whose single section carries a version resource, in two stages. The
// node builders describe a version tree, and AppendNode serialises it into a flat byte block.
// BuildPeImage then wraps that block in headers and a resource directory, and hands back the bytes
// along with the offsets of the fields it wrote. Tests can use those offsets, or FindKey, with the
// little-endian accessors to read or overwrite a field. The accessors go through at(), so an
// offset past the end throws std::out_of_range.
inline void Put16(Bytes& bytes, size_t at, uint16_t value) {
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}
// Low half first: 0xFEEF04BD is stored as BD 04 EF FE.
inline void Put32(Bytes& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}
inline uint16_t Get16(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}
inline uint32_t Get32(const Bytes& bytes, size_t at) {
    // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more
    // would not fit when moved up 16 bits.
    return Get16(bytes, at) | (static_cast<uint32_t>(Get16(bytes, at + 2)) << 16);
}

inline void PadTo4(Bytes& bytes) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
}

// One node of a VS_VERSIONINFO tree.
struct VersionNode {
    std::u16string key;
    // Selects both the type word and the unit of the value length: UTF-16 units for text, bytes
    // otherwise.
    bool text = false;
    Bytes value;  // text values as UTF-16LE units, terminating null included
    std::vector<VersionNode> children;
};

inline VersionNode TextNode(const std::u16string& key, const std::u16string& value) {
    VersionNode node{key, true, {}, {}};
    for (char16_t unit : value) {
        node.value.push_back(static_cast<uint8_t>(unit));
        node.value.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // The terminator belongs to the value, so an empty string still yields two bytes and a value
    // length of 1.
    node.value.push_back(0);
    node.value.push_back(0);
    return node;
}

inline VersionNode BlockNode(const std::u16string& key, std::vector<VersionNode> children) {
    return VersionNode{key, true, {}, std::move(children)};
}

// "Translation" with (language, code page) pairs.
inline VersionNode TranslationNode(const std::vector<std::pair<uint16_t, uint16_t>>& pairs) {
    VersionNode node{u"Translation", false, {}, {}};
    for (const auto& [language, codePage] : pairs) {
        Bytes entry(4);
        Put16(entry, 0, language);
        Put16(entry, 2, codePage);
        node.value.insert(node.value.end(), entry.begin(), entry.end());
    }
    return node;
}

// Appends `node` at a 4-byte boundary of `out` (offsets count from the block's start).
inline void AppendNode(const VersionNode& node, Bytes& out) {
    PadTo4(out);
    const size_t start = out.size();
    // Room for the three header words (length, value length, type), filled in last because the
    // length covers the children. They are reached by index, since appending may reallocate `out`.
    out.resize(start + 6);
    for (char16_t unit : node.key) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    PadTo4(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) AppendNode(child, out);
    // Padding between children counts towards the parent, but padding after a node is not in its
    // own length. FileVersion "1.0" takes 6 + 22 + 2 = 30 bytes, padded to 32, plus 8 of value:
    // length 40, value length 4. Sizes are cut to 16 bits, so a tree must stay below 64 KiB.
    Put16(out, start, static_cast<uint16_t>(out.size() - start));
    Put16(out, start + 2, static_cast<uint16_t>(node.text ? node.value.size() / 2 : node.value.size()));
    Put16(out, start + 4, node.text ? 1 : 0);
}

// A VS_VERSIONINFO root: fixed file info, the string tables (key "LLLLCCCC",
// FileVersion text), then the translation table.
inline Bytes VersionBlock(const std::vector<std::pair<std::u16string, std::u16string>>& tables,
                          const std::vector<std::pair<uint16_t, uint16_t>>& translations) {
    VersionNode root{u"VS_VERSION_INFO", false, Bytes(52), {}};
    // The other 48 bytes stay zero, so the version is carried only by the FileVersion text.
    Put32(root.value, 0, 0xFEEF04BD);
    std::vector<VersionNode> stringTables;
    for (const auto& [key, version] : tables)
        stringTables.push_back(BlockNode(key, {TextNode(u"CompanyName", u"R9 Solutions"), TextNode(u"FileVersion", version)}));
    root.children.push_back(BlockNode(u"StringFileInfo", std::move(stringTables)));
    root.children.push_back(BlockNode(u"VarFileInfo", {TranslationNode(translations)}));
    Bytes out;
    AppendNode(root, out);
    return out;
}

inline Bytes SimpleVersionBlock(const std::u16string& version) {
    // The table key spells the translation pair in hex: 0x0409 then 0x04B0.
    return VersionBlock({{u"040904B0", version}}, {{0x0409, 0x04B0}});
}

// Offset of the first occurrence of `key` as UTF-16LE in `bytes`, or npos.
inline size_t FindKey(const Bytes& bytes, const std::u16string& key) {
    Bytes needle;
    for (char16_t unit : key) {
        needle.push_back(static_cast<uint8_t>(unit));
        needle.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // Steps by single bytes and compares no terminator, so a key also matches as the prefix of a
    // longer one; an empty key matches at 0.
    for (size_t i = 0; i + needle.size() <= bytes.size(); ++i) {
        if (std::equal(needle.begin(), needle.end(), bytes.begin() + static_cast<long>(i))) return i;
    }
    return std::string::npos;
}

// A PE image with one section, ".rsrc", that holds the resource tree
// RCDATA and VERSION -> name 1 -> language 0x409 -> the block. Every field
// offset below is an offset into `bytes`.
struct PeImage {
    Bytes bytes;
    size_t peHeader = 0x40;    // "PE\0\0"
    size_t coffHeader = 0x44;  // Machine, NumberOfSections, ..., SizeOfOptionalHeader
    size_t optionalHeader = 0x58;
    // This and the next two depend on PE32 or PE32+ and stay 0 until BuildPeImage sets them.
    size_t rvaCount = 0;          // NumberOfRvaAndSizes
    size_t resourceDirectory = 0;  // data directory 2: RVA, Size
    size_t sectionHeader = 0;
    static constexpr uint32_t kSectionRva = 0x1000;
    static constexpr size_t kRaw = 0x200;
    size_t rootDirectory = kRaw;
    size_t versionTypeEntry = kRaw + 16 + 8;  // second entry of the root
    // Both root entries lead here, so a change to this directory or anything below it affects
    // RCDATA and VERSION alike.
    size_t nameDirectory = kRaw + 0x20;
    size_t nameEntry = kRaw + 0x20 + 16;
    size_t languageDirectory = kRaw + 0x38;
    size_t languageEntry = kRaw + 0x38 + 16;
    size_t dataEntry = kRaw + 0x50;
    size_t block = kRaw + 0x60;
};

inline PeImage BuildPeImage(bool pe32Plus, const Bytes& versionBlock) {
    PeImage image;
    const uint16_t optionalSize = pe32Plus ? 240 : 224;
    // For PE32+ the count lands at 0x58 + 108 = 0xC4, the resource directory at 0xD8 (past the
    // count and two 8-byte entries) and the section header at 0x148. Its 40 bytes end at 0x170,
    // below kRaw.
    image.rvaCount = image.optionalHeader + (pe32Plus ? 108 : 92);
    image.resourceDirectory = image.rvaCount + 4 + 2 * 8;
    image.sectionHeader = image.optionalHeader + optionalSize;

    const size_t treeSize = 0x60 + versionBlock.size();
    // Rounds up to a multiple of 0x200: a 0x100-byte block makes a tree of 0x160 and raw data of
    // 0x200.
    const size_t rawSize = (treeSize + 0x1FF) & ~static_cast<size_t>(0x1FF);
    Bytes& b = image.bytes;
    // Sized before any write, because the writers never grow the vector; fields not set below read
    // as zero.
    b.assign(PeImage::kRaw + rawSize, 0);

    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, static_cast<uint32_t>(image.peHeader));
    b[image.peHeader] = 'P';
    b[image.peHeader + 1] = 'E';
    Put16(b, image.coffHeader, pe32Plus ? 0x8664 : 0x014C);
    Put16(b, image.coffHeader + 2, 1);
    Put16(b, image.coffHeader + 16, optionalSize);
    Put16(b, image.optionalHeader, pe32Plus ? 0x20B : 0x10B);
    Put32(b, image.rvaCount, 16);
    Put32(b, image.resourceDirectory, PeImage::kSectionRva);
    Put32(b, image.resourceDirectory + 4, static_cast<uint32_t>(treeSize));

    const size_t s = image.sectionHeader;
    std::copy_n(".rsrc", 5, b.begin() + static_cast<long>(s));
    Put32(b, s + 8, static_cast<uint32_t>(treeSize));  // VirtualSize
    Put32(b, s + 12, PeImage::kSectionRva);            // VirtualAddress
    Put32(b, s + 16, static_cast<uint32_t>(rawSize));  // SizeOfRawData
    Put32(b, s + 20, PeImage::kRaw);                   // PointerToRawData

    // Offsets inside the resource tree count from its root, which sits at the start of the
    // section's raw data.
    auto rel = [](size_t fileOffset) { return static_cast<uint32_t>(fileOffset - PeImage::kRaw); };
    // The high bit marks an entry that leads to another directory; the language entry goes without
    // it because it leads to the data entry.
    const uint32_t subdirectory = 0x80000000u;
    Put16(b, image.rootDirectory + 14, 2);  // RCDATA, then VERSION
    Put32(b, image.rootDirectory + 16, 10);
    Put32(b, image.rootDirectory + 20, subdirectory | rel(image.nameDirectory));
    Put32(b, image.versionTypeEntry, 16);
    Put32(b, image.versionTypeEntry + 4, subdirectory | rel(image.nameDirectory));
    Put16(b, image.nameDirectory + 14, 1);
    Put32(b, image.nameEntry, 1);
    Put32(b, image.nameEntry + 4, subdirectory | rel(image.languageDirectory));
    Put16(b, image.languageDirectory + 14, 1);
    Put32(b, image.languageEntry, 0x409);
    Put32(b, image.languageEntry + 4, rel(image.dataEntry));
    // Unlike the tree's offsets this is an RVA: 0x1000 + 0x60 = 0x1060.
    Put32(b, image.dataEntry, PeImage::kSectionRva + rel(image.block));
    Put32(b, image.dataEntry + 4, static_cast<uint32_t>(versionBlock.size()));
    std::copy(versionBlock.begin(), versionBlock.end(), b.begin() + static_cast<long>(image.block));
    return image;
}

}  // namespace pe_test
