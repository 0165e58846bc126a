// Looks up values in a VS_VERSIONINFO block, the tree of a file's version
// resource, with every node checked to lie inside its parent: a hostile block
// gives "not found" or a shorter value, never a read past the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Looks up `subBlock` ("\StringFileInfo\040904B0\FileVersion"; components
// separated by backslashes, keys compared without regard to case, "\" alone
// names the root's own value; spelt in UTF-16 as the block spells its keys,
// base::Utf16FromWide) in a block of `blockSize` bytes. On success
// `value` points into the block and `length` is the value's length: bytes for
// binary nodes, UTF-16 units for text nodes, never reaching past the node.
bool FindVersionValue(const uint8_t* block, size_t blockSize, const std::u16string& subBlock, const void** value,
                      uint32_t* length);

// The length the block's root node gives itself (its first two bytes).
uint16_t VersionBlockLength(const void* block);

}  // namespace platform
