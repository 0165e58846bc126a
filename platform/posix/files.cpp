#include "platform/files.h"
#include "platform/posix/native_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

namespace platform {

namespace {

struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
using UniqueStream = std::unique_ptr<FILE, StreamCloser>;

void AppendUtf8(std::string& out, char32_t c) {
    // Lone surrogates are encoded like any other code point so that no path
    // character is lost; values beyond Unicode become U+FFFD.
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// There are no drive letters here, so no root is ever a drive.
unsigned GetDriveType(const wchar_t* /*root*/) { return kDriveNoRootDir; }

bool TruncateFile(const wchar_t* path, uint64_t length) {
    if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return ::truncate(NativePath(path).c_str(), static_cast<off_t>(length)) == 0;
}

NewFileOutcome CreateNewFile(const wchar_t* path) {
    // O_EXCL with O_CREAT refuses any existing name, symbolic links included.
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno == EEXIST ? NewFileOutcome::kExists : NewFileOutcome::kFailed;
    // The creation mode is masked by the umask, which can only take rights away.
    ::close(fd);
    return NewFileOutcome::kCreated;
}

bool DeleteFile(const wchar_t* path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool CommitFile(const wchar_t* path) {
    const UniqueStream stream(std::fopen(NativePath(path).c_str(), "rb+"));
    if (!stream) return false;
    return ::fsync(::fileno(stream.get())) == 0;
}

std::string NativePath(const std::wstring& path) {
    std::string utf8;
    utf8.reserve(path.size());
    for (wchar_t c : path) AppendUtf8(utf8, static_cast<char32_t>(c));
    return utf8;
}

void OpenStream(std::fstream& stream, const std::wstring& path, std::ios_base::openmode mode) {
    stream.open(NativePath(path), mode);
}

std::optional<std::wstring> WorkingFolder() {
    std::error_code noWorkingFolder;
    const std::filesystem::path working = std::filesystem::current_path(noWorkingFolder);
    if (noWorkingFolder) return std::nullopt;
    return working.wstring();
}

}  // namespace platform
