// Reads the version resource out of a PE image (PE32 and PE32+). Every offset
// and length taken from the image is checked before use, so a truncated or
// hostile image gives "not found", never a read out of bounds or a loop
// without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::pe {

// Random access to the bytes of an image, so that the reader fetches only the
// few structures it needs instead of the whole file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies exactly `size` bytes from `offset`; false when the range is not
    // wholly inside the source or the read fails.
    virtual bool Read(uint64_t offset, void* out, size_t size) const = 0;
};

// A source over bytes already in memory (not owned).
class BufferSource : public ByteSource {
public:
    BufferSource(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, void* out, size_t size) const override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

constexpr uint16_t kResourceTypeVersion = 16;

// The VS_VERSIONINFO block of the image: the RT_VERSION resource, its first
// name or id, its first language. Empty when the image has none or is
// malformed. The block is exactly as long as its root node says (at most
// 65535 bytes).
std::vector<uint8_t> ReadVersionBlock(const ByteSource& image);

}  // namespace platform::pe
