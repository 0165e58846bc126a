#include "platform/win32/windows_api.h"

#include <direct.h>
#include <io.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/files.h"

namespace platform {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
using UniqueStream = std::unique_ptr<FILE, StreamCloser>;

struct LocalMemoryFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using UniqueLocalMemory = std::unique_ptr<void, LocalMemoryFreer>;

// A protected access list that lets only the current user in, like an owner-only
// file mode: nothing is inherited from the folder.
UniqueLocalMemory OwnerOnlySecurityDescriptor() {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return nullptr;
    const UniqueHandle token(rawToken);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return nullptr;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) return nullptr;
    wchar_t* rawSid = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &rawSid)) return nullptr;
    const UniqueLocalMemory sid(rawSid);
    const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(rawSid) + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return UniqueLocalMemory(descriptor);
}

bool NameIsTaken(const wchar_t* path) {
    // Asks about the name itself: a link is reported, never followed.
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

unsigned GetDriveType(const wchar_t* root) { return ::GetDriveTypeW(root); }

bool TruncateFile(const wchar_t* path, uint64_t length) {
    if (length > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max())) return false;
    const HANDLE opened =
        ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const UniqueHandle file(opened);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    return ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
}

NewFileOutcome CreateNewFile(const wchar_t* path) {
    const UniqueLocalMemory descriptor = OwnerOnlySecurityDescriptor();
    if (!descriptor) return NewFileOutcome::kFailed;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    // CREATE_NEW refuses every existing name; with the reparse-point flag a link
    // at the name counts as the name itself.
    const HANDLE created = ::CreateFileW(path, GENERIC_WRITE, 0, &security, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
        ::CloseHandle(created);
        return NewFileOutcome::kCreated;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || NameIsTaken(path))
        return NewFileOutcome::kExists;
    return NewFileOutcome::kFailed;
}

bool DeleteFile(const wchar_t* path) { return ::DeleteFileW(path) != FALSE; }

bool CommitFile(const wchar_t* path) {
    const UniqueStream stream(::_wfopen(path, L"rb+"));
    if (!stream) return false;
    return ::_commit(::_fileno(stream.get())) == 0;
}

bool IsFileOrFolder(const wchar_t* path) {
    if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return true;
    // A folder named with a trailing separator the system refuses is asked
    // about once more without it; a file so named is not found.
    const std::wstring name(path);
    if (name.size() < 2 || (name.back() != L'\\' && name.back() != L'/')) return false;
    const DWORD attributes = ::GetFileAttributesW(name.substr(0, name.size() - 1).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The run-time opens the wide name as it is.
void OpenStream(std::fstream& stream, const std::wstring& path, std::ios_base::openmode mode) {
    stream.open(path.c_str(), mode);
}

std::optional<std::wstring> WorkingFolder() {
    const std::unique_ptr<wchar_t, decltype(&std::free)> folder(::_wgetcwd(nullptr, 0), &std::free);
    if (!folder) return std::nullopt;
    return std::wstring(folder.get());
}

}  // namespace platform
