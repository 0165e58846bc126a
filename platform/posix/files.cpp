/*
 * Carries out the file operations with POSIX calls, on paths that NativePathBytes has turned into
 * bytes. Failures come back as false, nullopt or an outcome value, except in OpenStream, which
 * leaves them in the stream's state. Apart from that stream, no file stays open after a call.
 */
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

#include "base/encoding.h"

namespace platform {

namespace {

struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
using UniqueStream = std::unique_ptr<FILE, StreamCloser>;

}  // namespace

// There are no drive letters here, so no root is ever a drive.
unsigned GetDriveType(const wchar_t* /*root*/) { return kDriveNoRootDir; }

bool TruncateFile(const wchar_t* path, uint64_t length) {
    // off_t is signed, so a larger length could turn negative in the cast below. A length past the
    // file's end extends it with zero bytes.
    if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return ::truncate(NativePathBytes(path).c_str(), static_cast<off_t>(length)) == 0;
}

NewFileOutcome CreateNewFile(const wchar_t* path) {
    // O_EXCL with O_CREAT refuses any existing name, symbolic links included.
    const int fd = ::open(NativePathBytes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno == EEXIST ? NewFileOutcome::kExists : NewFileOutcome::kFailed;
    // The creation mode is masked by the umask, which can only take rights away.
    ::close(fd);
    return NewFileOutcome::kCreated;
}

// unlink removes a symbolic link itself, not the file it leads to.
bool DeleteFile(const wchar_t* path) { return ::unlink(NativePathBytes(path).c_str()) == 0; }

bool CommitFile(const wchar_t* path) {
    const UniqueStream stream(std::fopen(NativePathBytes(path).c_str(), "rb+"));
    if (!stream) return false;
    // Nothing was written through this stream, so no buffer needs flushing before fsync.
    return ::fsync(::fileno(stream.get())) == 0;
}

bool IsFileOrFolder(const wchar_t* path) {
    struct stat info;
    if (::stat(NativePathBytes(path).c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

void OpenStream(std::fstream& stream, const std::wstring& path, std::ios_base::openmode mode) {
    stream.open(NativePathBytes(path), mode);
}

std::optional<std::wstring> WorkingFolder() {
    // With an error code passed in, current_path reports a deleted working folder here instead of
    // throwing.
    std::error_code noWorkingFolder;
    const std::filesystem::path working = std::filesystem::current_path(noWorkingFolder);
    if (noWorkingFolder) return std::nullopt;
    return working.wstring();
}

std::string NativePathBytes(const std::wstring& path) {
    std::string bytes;
    // Only a lower bound: a character outside ASCII takes two or more bytes, and the string grows.
    bytes.reserve(path.size());
    for (const wchar_t c : path) base::AppendUtf8(bytes, static_cast<char32_t>(c));
    return bytes;
}

std::optional<std::wstring> WideFromNativePath(const std::string& bytes) { return base::WideFromUtf8Bytes(bytes); }

}  // namespace platform
