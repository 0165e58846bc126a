#include "platform/fileversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "platform/posix/native_path.h"
#include "platform/posix/pe_resource.h"
#include "platform/versiontree.h"

namespace platform {

namespace {

// Larger files are not taken for executables with a version resource; the
// reader fetches only headers, directories and the block in any case.
constexpr uint64_t kMaxImageSize = 256ull * 1024 * 1024;

// The smallest block that still holds the root node's header.
constexpr uint32_t kMinBlockSize = 6;

// A regular file opened for reading, read at given offsets.
class FileSource : public pe::ByteSource {
public:
    explicit FileSource(const wchar_t* path) {
        // Non-blocking, so that a FIFO at the path cannot stall the open.
        m_fd = ::open(NativePathBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) return;
        struct stat info;
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
            static_cast<uint64_t>(info.st_size) > kMaxImageSize) {
            Close();
            return;
        }
        m_size = static_cast<uint64_t>(info.st_size);
    }
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    uint64_t Size() const override { return m_size; }

    bool Read(uint64_t offset, void* out, size_t size) const override {
        if (m_fd < 0 || offset > m_size || size > m_size - offset) return false;
        auto* target = static_cast<char*>(out);
        while (size > 0) {
            const ssize_t got = ::pread(m_fd, target, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // error, or the file shrank under us
            target += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    uint64_t m_size = 0;
};

std::vector<uint8_t> LoadVersionBlock(const wchar_t* path) {
    if (path == nullptr) return {};
    FileSource file(path);
    if (!file.IsOpen()) return {};
    return pe::ReadVersionBlock(file);
}

}  // namespace

uint32_t GetFileVersionInfoSize(const wchar_t* path) {
    return static_cast<uint32_t>(LoadVersionBlock(path).size());
}

bool GetFileVersionInfo(const wchar_t* path, uint32_t size, void* block) {
    if (block == nullptr || size < kMinBlockSize) return false;
    const std::vector<uint8_t> data = LoadVersionBlock(path);
    if (data.empty()) return false;
    const size_t copied = std::min<size_t>(size, data.size());
    std::memcpy(block, data.data(), copied);
    if (copied < data.size()) {
        // VerQueryValue learns the block's extent from the root node alone, so
        // a shortened copy must say it is short.
        base::WriteLe16(static_cast<uint8_t*>(block), static_cast<uint16_t>(copied));
    }
    return true;
}

bool VerQueryValue(const void* block, const wchar_t* subBlock, const void** value, uint32_t* length) {
    if (block == nullptr || subBlock == nullptr) return false;
    return FindVersionValue(static_cast<const uint8_t*>(block), VersionBlockLength(block),
                            base::Utf16FromWide(subBlock), value, length);
}

}  // namespace platform
