// Whole-file reads and writes for tests that check bytes on disk, as text
// (std::string) or as a byte vector.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace rig {

// The file's bytes; empty when it cannot be read.
template <class Bytes = std::string>
Bytes ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's bytes (creating it); false when they could not all be written.
template <class Bytes, class = decltype(std::declval<const Bytes&>().data())>
bool WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

inline bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    return WriteFileBytes<std::string_view>(file, bytes);
}

}  // namespace rig
