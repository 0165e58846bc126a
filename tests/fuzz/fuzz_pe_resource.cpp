// Feeds arbitrary bytes to the PE version reader, both as a whole image and as
// a bare VS_VERSIONINFO block, and queries what the program asks for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/pe_resource.h"
#include "platform/versiontree.h"
#include "tests/support/fuzz_support.h"

namespace {

const std::u16string kQueries[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040904B0\\FileVersion",
    u"\\StringFileInfo\\040904b0\\fileversion",
    u"\\StringFileInfo",
    u"\\\\a\\\\",
};

// Reads every byte the reader hands out; the block is a heap buffer of its
// exact size, so the sanitizer sees any value that reaches past it.
void Touch(const std::vector<uint8_t>& block, const void* value, size_t bytes) {
    const auto* begin = static_cast<const uint8_t*>(value);
    Check(begin >= block.data() && bytes <= static_cast<size_t>(block.data() + block.size() - begin));
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < bytes; ++i) sink = sink ^ begin[i];
}

void Query(const std::vector<uint8_t>& block, const std::u16string& subBlock) {
    const void* value = nullptr;
    uint32_t length = 0;
    if (platform::FindVersionValue(block.data(), block.size(), subBlock, &value, &length))
        Touch(block, value, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::pe::BufferSource image(data, size);
    const std::vector<uint8_t> block = platform::pe::ReadVersionBlock(image);
    for (const std::u16string& subBlock : kQueries) Query(block, subBlock);

    // The same bytes taken as a bare block, queried with the fixed paths and
    // with a path made of the input's first bytes, so odd paths get tried too.
    const std::vector<uint8_t> bare(data, data + size);
    for (const std::u16string& subBlock : kQueries) Query(bare, subBlock);
    std::u16string fromInput;
    for (size_t i = 0; i + 1 < size && i < 64; i += 2)
        fromInput.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    Query(bare, fromInput);
    return 0;
}
