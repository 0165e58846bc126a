#include "platform/posix/pe_resource.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/encoding.h"

namespace platform::pe {

bool BufferSource::Read(uint64_t offset, void* out, size_t size) const {
    if (offset > m_size || size > m_size - offset) return false;
    if (size != 0) std::memcpy(out, m_data + offset, size);
    return true;
}

namespace {

// All multi-byte fields of the format are little-endian, whatever the host.
using base::ReadLe16;
using base::ReadLe32;

// Offsets into the image headers.
constexpr uint64_t kDosSignatureOffset = 0;
constexpr uint64_t kNewHeaderPointerOffset = 0x3C;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;

// Offsets into the resource tree.
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;

constexpr size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawPointer;
};

// The image as the loader would map it, read through the section table.
class MappedImage {
public:
    explicit MappedImage(const ByteSource& file) : m_file(file) {}

    bool Load();

    // Copies `size` bytes at relative virtual address `rva`. The range must lie
    // inside one section and inside the part of it that the file holds. Taken
    // as 64-bit so that a base plus an offset cannot wrap into another section.
    bool ReadAtRva(uint64_t rva, void* out, size_t size) const;

    // Whether ReadAtRva could read the `size` bytes at `rva`.
    bool Holds(uint64_t rva, uint64_t size) const;

    uint32_t ResourceRva() const { return m_resourceRva; }
    uint32_t ResourceSize() const { return m_resourceSize; }

private:
    // Where the `size` bytes at `rva` lie in the file, when the file holds them.
    std::optional<uint64_t> Locate(uint64_t rva, uint64_t size) const;

    const ByteSource& m_file;
    std::vector<Section> m_sections;
    uint32_t m_resourceRva = 0;
    uint32_t m_resourceSize = 0;
};

bool MappedImage::Load() {
    uint8_t dos[2];
    uint8_t lfanew[4];
    if (!m_file.Read(kDosSignatureOffset, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    if (!m_file.Read(kNewHeaderPointerOffset, lfanew, sizeof lfanew)) return false;
    const uint64_t peOffset = ReadLe32(lfanew);

    uint8_t signature[4];
    if (!m_file.Read(peOffset, signature, sizeof signature) || std::memcmp(signature, "PE\0\0", 4) != 0) return false;
    uint8_t coff[kCoffHeaderSize];
    if (!m_file.Read(peOffset + 4, coff, sizeof coff)) return false;
    const uint16_t sectionCount = ReadLe16(coff + 2);
    const uint16_t optionalSize = ReadLe16(coff + 16);
    const uint64_t optionalOffset = peOffset + 4 + kCoffHeaderSize;

    uint8_t magic[2];
    if (optionalSize < sizeof magic || !m_file.Read(optionalOffset, magic, sizeof magic)) return false;
    // Where NumberOfRvaAndSizes sits; the data directories follow it.
    uint64_t countOffset;
    switch (ReadLe16(magic)) {
        case kMagicPe32: countOffset = 92; break;
        case kMagicPe32Plus: countOffset = 108; break;
        default: return false;
    }
    const uint64_t directoryOffset = countOffset + 4 + 8 * kResourceDirectoryIndex;
    if (directoryOffset + 8 > optionalSize) return false;
    uint8_t count[4];
    uint8_t directory[8];
    if (!m_file.Read(optionalOffset + countOffset, count, sizeof count)) return false;
    if (ReadLe32(count) <= kResourceDirectoryIndex) return false;
    if (!m_file.Read(optionalOffset + directoryOffset, directory, sizeof directory)) return false;
    m_resourceRva = ReadLe32(directory);
    m_resourceSize = ReadLe32(directory + 4);
    if (m_resourceRva == 0 || m_resourceSize == 0) return false;

    std::vector<uint8_t> table(static_cast<size_t>(sectionCount) * kSectionHeaderSize);
    if (!m_file.Read(optionalOffset + optionalSize, table.data(), table.size())) return false;
    m_sections.reserve(sectionCount);
    for (size_t i = 0; i < sectionCount; ++i) {
        const uint8_t* header = table.data() + i * kSectionHeaderSize;
        m_sections.push_back({ReadLe32(header + 12), ReadLe32(header + 8), ReadLe32(header + 16), ReadLe32(header + 20)});
    }
    return true;
}

std::optional<uint64_t> MappedImage::Locate(uint64_t rva, uint64_t size) const {
    for (const Section& section : m_sections) {
        if (rva < section.virtualAddress) continue;
        const uint64_t delta = rva - section.virtualAddress;
        const uint64_t extent = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
        if (delta >= extent) continue;
        if (delta + size > extent || delta + size > section.rawSize) return std::nullopt;
        return section.rawPointer + delta;
    }
    return std::nullopt;
}

bool MappedImage::ReadAtRva(uint64_t rva, void* out, size_t size) const {
    const std::optional<uint64_t> offset = Locate(rva, size);
    return offset && m_file.Read(*offset, out, size);
}

bool MappedImage::Holds(uint64_t rva, uint64_t size) const {
    const std::optional<uint64_t> offset = Locate(rva, size);
    return offset && *offset <= m_file.Size() && size <= m_file.Size() - *offset;
}

struct DirectoryEntry {
    uint32_t name;
    uint32_t target;
    bool IsDirectory() const { return (target & kHighBit) != 0; }
    uint32_t Offset() const { return target & ~kHighBit; }
};

// The entries of the resource directory at `offset` (relative to the start of
// the resource tree), checked to lie inside the tree.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(const MappedImage& image, uint32_t offset) {
    const uint64_t size = image.ResourceSize();
    if (offset > size || kDirectoryHeaderSize > size - offset) return std::nullopt;
    uint8_t header[kDirectoryHeaderSize];
    if (!image.ReadAtRva(uint64_t{image.ResourceRva()} + offset, header, sizeof header)) return std::nullopt;
    const size_t count = static_cast<size_t>(ReadLe16(header + 12)) + ReadLe16(header + 14);
    const uint64_t tableSize = static_cast<uint64_t>(count) * kDirectoryEntrySize;
    if (tableSize > size - offset - kDirectoryHeaderSize) return std::nullopt;
    std::vector<uint8_t> table(count * kDirectoryEntrySize);
    if (!image.ReadAtRva(uint64_t{image.ResourceRva()} + offset + kDirectoryHeaderSize, table.data(), table.size()))
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    for (size_t i = 0; i < count; ++i)
        entries.push_back({ReadLe32(table.data() + i * kDirectoryEntrySize), ReadLe32(table.data() + i * kDirectoryEntrySize + 4)});
    return entries;
}

// Where the version resource's bytes lie: a relative virtual address and a size.
struct DataEntry {
    uint32_t rva;
    uint32_t size;
};

// The tree has exactly three levels (type, name, language), so following one
// entry per level cannot loop, even when a directory points back at itself.
std::optional<DataEntry> FindVersionData(const MappedImage& image) {
    const std::optional<std::vector<DirectoryEntry>> types = ReadDirectory(image, 0);
    if (!types) return std::nullopt;
    const auto type = std::find_if(types->begin(), types->end(),
                                   [](const DirectoryEntry& entry) { return entry.name == kResourceTypeVersion; });
    if (type == types->end() || !type->IsDirectory()) return std::nullopt;

    const std::optional<std::vector<DirectoryEntry>> names = ReadDirectory(image, type->Offset());
    if (!names || names->empty() || !(*names)[0].IsDirectory()) return std::nullopt;
    const std::optional<std::vector<DirectoryEntry>> languages = ReadDirectory(image, (*names)[0].Offset());
    if (!languages || languages->empty() || (*languages)[0].IsDirectory()) return std::nullopt;

    const uint32_t dataEntry = (*languages)[0].Offset();
    if (dataEntry > image.ResourceSize() || kDataEntrySize > image.ResourceSize() - dataEntry) return std::nullopt;
    uint8_t data[kDataEntrySize];
    if (!image.ReadAtRva(uint64_t{image.ResourceRva()} + dataEntry, data, sizeof data)) return std::nullopt;
    return DataEntry{ReadLe32(data), ReadLe32(data + 4)};
}

}  // namespace

std::vector<uint8_t> ReadVersionBlock(const ByteSource& file) {
    MappedImage image(file);
    if (!image.Load()) return {};
    const std::optional<DataEntry> data = FindVersionData(image);
    if (!data) return {};
    const uint32_t rva = data->rva;
    const uint32_t size = data->size;
    // The whole resource must be in the file, not only the part the root claims.
    uint8_t root[kNodeHeaderSize];
    if (size < sizeof root || !image.Holds(rva, size) || !image.ReadAtRva(rva, root, sizeof root)) return {};
    const uint16_t length = ReadLe16(root);
    if (length < sizeof root || length > size) return {};
    std::vector<uint8_t> block(length);
    if (!image.ReadAtRva(rva, block.data(), block.size())) return {};
    return block;
}

}  // namespace platform::pe
