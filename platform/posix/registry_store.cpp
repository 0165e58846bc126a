#include "platform/posix/registry_store.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include "base/encoding.h"
#include "platform/initext.h"

namespace platform::registry_store {

namespace fs = std::filesystem;

namespace {

std::atomic<long long> g_lockWaitLimitMs{5000};

// Characters the INI syntax (or the toolkit's reading of it) gives a meaning:
// separators, escapes, comments, immutable-entry and expansion markers, and
// our own spelling of the default value name.
bool IsPlain(wchar_t c) {
    if (c < 0x20 || c > 0x7E) return false;
    for (const char* special = "%/\\=[]#;\"$@!"; *special; ++special)
        if (c == static_cast<wchar_t>(*special)) return false;
    return true;
}

bool IsStorable(wchar_t c) { return static_cast<char32_t>(c) <= base::kMaxCodePoint; }

bool IsStorable(const std::wstring& text) {
    for (wchar_t c : text)
        if (!IsStorable(c)) return false;
    return true;
}

// Edge spaces would be trimmed by the reader; a leading dot could spell "." or "..".
std::wstring Encode(const std::wstring& text, bool encodeLeadingDot) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool edgeSpace = c == L' ' && (i == 0 || i + 1 == text.size());
        const bool leadingDot = encodeLeadingDot && i == 0 && c == L'.';
        if (IsPlain(c) && !edgeSpace && !leadingDot)
            out += c;
        else  // UTF-8, also for lone surrogates (which UTF-16 text may hold)
            base::AppendPercentEncoded(out, static_cast<char32_t>(c));
    }
    return out;
}

std::string NarrowName(const std::wstring& name) { return std::string(name.begin(), name.end()); }

std::wstring GroupPath(const KeyPath& key) {
    std::wstring path = L"/";
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0) path += L'/';
        path += EncodeName(key[i]);
    }
    return path;
}

bool HasKey(const wxFileConfig& config, const KeyPath& key) { return key.empty() || config.HasGroup(GroupPath(key)); }

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    void Assign(int fd) {
        Reset();
        m_fd = fd;
    }
    bool Reset() {
        const bool ok = m_fd < 0 || close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// Serialises the writers of one store across processes; released when the
// object goes away or the process dies.
class StoreLock {
public:
    Status Acquire(const fs::path& lockFile) {
        m_file.Assign(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (m_file.Get() < 0) return kCannotWrite;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitLimitMs.load());
        for (;;) {
            if (flock(m_file.Get(), LOCK_EX | LOCK_NB) == 0) return kOk;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return kCannotWrite;
            if (std::chrono::steady_clock::now() >= deadline) return kTimeout;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    FileDescriptor m_file;
};

// Creates the folder and its missing parents owner-only, as the base
// directory convention asks; fails when a part of the path is not a folder.
bool MakeFolders(const fs::path& folder) {
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return false;
        struct stat info {};
        if (stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

bool ReadAll(int fd, std::string& data) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A missing store (or a folder that does not exist) is an empty one; a store
// that exists but cannot be read fails, so that no writer replaces it with
// less than it held. So does anything but a regular file at its name (opening
// does not wait for a writer at a FIFO), and a text the toolkit's INI class
// cannot safely hold.
// A store as read: its status, and with kOk its contents.
struct LoadedStore {
    Status status;
    std::unique_ptr<wxFileConfig> config;
};

LoadedStore Load(const fs::path& file) {
    std::string data;
    FileDescriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR) return {kCannotRead, nullptr};
    } else {
        struct stat info {};
        if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {kCannotRead, nullptr};
        if (!ReadAll(fd.Get(), data)) return {kCannotRead, nullptr};
        if (!data.empty()) {
            const wxString text = wxString::FromUTF8(data.data(), data.size());
            if (text.empty() || !IsIniTextWithinLimits(text.wc_str(), text.length())) return {kCannotRead, nullptr};
        }
    }
    wxMemoryInputStream in(data.data(), data.size());
    auto config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
    config->SetExpandEnvVars(false);
    return {kOk, std::move(config)};
}

// What a change to a loaded store did: its status, and whether it changed anything to save.
struct Edit {
    Status status;
    bool changed;
};

// Writes the whole store to a new file beside it, syncs it and renames it over
// the old one: a writer killed at any point leaves the previous store whole
// (and at worst a stray temporary file that nobody reads).
Status SaveAtomically(const fs::path& file, wxFileConfig& config) {
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8)) return kCannotWrite;
    const size_t size = out.GetSize();
    std::string bytes(size, '\0');
    if (size > 0) out.CopyTo(bytes.data(), size);

    std::string tempName = file.string() + ".XXXXXX";
    FileDescriptor fd(mkostemp(tempName.data(), O_CLOEXEC));
    if (fd.Get() < 0) return kCannotWrite;
    bool ok = WriteAll(fd.Get(), bytes.data(), bytes.size()) && fsync(fd.Get()) == 0;
    ok = fd.Reset() && ok;
    if (!ok || rename(tempName.c_str(), file.c_str()) != 0) {
        unlink(tempName.c_str());
        return kCannotWrite;
    }
    // Makes the rename itself durable; the new store is in place either way.
    FileDescriptor folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) fsync(folder.Get());
    return kOk;
}

// Loads the store under its lock, lets `change` edit it and saves it when the
// change says it made one.
template <typename Change>
Status Modify(const fs::path& folder, const std::wstring& rootName, Change change) {
    if (!MakeFolders(folder)) return kCannotWrite;
    StoreLock lock;
    const Status locked = lock.Acquire(folder / (NarrowName(rootName) + ".lock"));
    if (locked != kOk) return locked;
    const fs::path file = StoreFile(folder, rootName);
    const LoadedStore store = Load(file);
    if (store.status != kOk) return store.status;
    const Edit edit = change(*store.config);
    if (edit.status != kOk || !edit.changed) return edit.status;
    return SaveAtomically(file, *store.config);
}

}  // namespace

fs::path StoreFolder() {
    fs::path base;
    // The base directory convention ignores a relative XDG_CONFIG_HOME.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* entry = getpwuid(getuid());
            home = entry && entry->pw_dir ? entry->pw_dir : "/";
        }
        base = fs::path(home) / ".config";
    }
    return base / "tessaloom-registry";
}

fs::path StoreFile(const fs::path& folder, const std::wstring& rootName) {
    return folder / (NarrowName(rootName) + ".ini");
}

std::optional<KeyPath> ParseKeyPath(const wchar_t* text) {
    KeyPath path;
    if (!text || !*text) return path;
    std::wstring name;
    for (const wchar_t* p = text;; ++p) {
        if (*p == L'\\' || *p == L'\0') {
            const bool trailing = *p == L'\\' && p[1] == L'\0';
            if (name.empty()) return std::nullopt;
            path.push_back(name);
            name.clear();
            if (*p == L'\0' || trailing) return path;
        } else if (!IsStorable(*p)) {
            return std::nullopt;
        } else {
            name += *p;
        }
    }
}

std::wstring EncodeName(const std::wstring& name) { return Encode(name, true); }

std::wstring EncodeValueName(const std::wstring& name) { return name.empty() ? L"@" : Encode(name, true); }

std::wstring EncodeValue(const std::wstring& value) { return Encode(value, false); }

std::optional<std::wstring> Decode(const std::wstring& text) {
    std::wstring decoded;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != L'%') {
            decoded += text[i++];
            continue;
        }
        // A run of escapes holds whole UTF-8 characters.
        std::string bytes;
        while (i < text.size() && text[i] == L'%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const std::optional<unsigned> high = base::HexDigitValue(text[i + 1]);
            const std::optional<unsigned> low = base::HexDigitValue(text[i + 2]);
            if (!high || !low) return std::nullopt;
            bytes += static_cast<char>(*high * 16 + *low);
            i += 3;
        }
        const std::optional<std::wstring> characters = base::WideFromUtf8Bytes(bytes);
        if (!characters) return std::nullopt;
        decoded += *characters;
    }
    return decoded;
}

void SetLockWaitLimit(std::chrono::milliseconds limit) { g_lockWaitLimitMs = limit.count(); }

Status KeyExists(const fs::path& folder, const std::wstring& rootName, const KeyPath& key) {
    const LoadedStore store = Load(StoreFile(folder, rootName));
    if (store.status != kOk) return store.status;
    return HasKey(*store.config, key) ? kOk : kNotFound;
}

Status CreateKey(const fs::path& folder, const std::wstring& rootName, const KeyPath& key) {
    return Modify(folder, rootName, [&](wxFileConfig& config) {
        bool changed = false;
        KeyPath prefix;
        for (const auto& name : key) {
            prefix.push_back(name);
            if (config.HasGroup(GroupPath(prefix))) continue;
            // The toolkit writes a group's header only once the group has held an
            // entry, so a new key gets one that is removed again at once.
            config.SetPath(GroupPath(prefix));
            const wxString placeholder = "~";
            if (!config.Write(placeholder, wxString())) return Edit{kCannotWrite, changed};
            config.DeleteEntry(placeholder, false);
            changed = true;
        }
        config.SetPath("/");
        return Edit{kOk, changed};
    });
}

Status SetStringValue(const fs::path& folder, const std::wstring& rootName, const KeyPath& key,
                      const std::wstring& name, const std::wstring& value) {
    if (!IsStorable(name) || !IsStorable(value)) return kInvalidParameter;
    return Modify(folder, rootName, [&](wxFileConfig& config) {
        if (!HasKey(config, key)) return Edit{kKeyDeleted, false};
        config.SetPath(GroupPath(key));
        const bool written = config.Write(EncodeValueName(name), wxString(EncodeValue(value)));
        config.SetPath("/");
        if (!written) return Edit{kCannotWrite, false};
        return Edit{kOk, true};
    });
}

std::optional<std::wstring> QueryStringValue(const fs::path& folder, const std::wstring& rootName, const KeyPath& key,
                                             const std::wstring& name) {
    const LoadedStore store = Load(StoreFile(folder, rootName));
    if (store.status != kOk) return std::nullopt;
    if (!HasKey(*store.config, key)) return std::nullopt;
    store.config->SetPath(GroupPath(key));
    wxString raw;
    if (!store.config->Read(EncodeValueName(name), &raw)) return std::nullopt;
    return Decode(raw.ToStdWstring());
}

}  // namespace platform::registry_store
