// The file store behind the POSIX registry calls: one INI file per root key,
// $XDG_CONFIG_HOME/tessaloom-registry/<ROOT NAME>.ini (XDG_CONFIG_HOME defaults to
// ~/.config), with sub-keys as nested groups and values as entries. Names and
// values are percent-encoded so that any character round-trips through the INI
// syntax. Writers serialise on <ROOT NAME>.lock and replace the store with a
// complete, synced temporary file, so a reader always sees a whole store.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry_store {

// A key path below a root, one element per key name.
using KeyPath = std::vector<std::wstring>;

// The folder that holds the stores, from the environment at the time of the call.
std::filesystem::path StoreFolder();

// The store file of a root key ("HKEY_CURRENT_USER") inside `folder`.
std::filesystem::path StoreFile(const std::filesystem::path& folder, const std::wstring& rootName);

// Splits a backslash-separated key path into names. One trailing backslash is
// allowed; any other empty name, or a character no UTF-16 text can hold, gives
// nothing.
std::optional<KeyPath> ParseKeyPath(const wchar_t* text);

// The INI spelling of a key name, a value name or a value, and back. The empty
// value name (the key's default value) is spelt "@". Malformed text decodes to
// nothing.
std::wstring EncodeName(const std::wstring& name);
std::wstring EncodeValueName(const std::wstring& name);
std::wstring EncodeValue(const std::wstring& value);
std::optional<std::wstring> Decode(const std::wstring& text);

// How long a writer waits for another writer of the same store before it gives up.
void SetLockWaitLimit(std::chrono::milliseconds limit);

// Results; 0 is success. The codes are the ones the system's registry uses.
enum Status : long {
    kOk = 0,
    kNotFound = 2,         // no such key or value
    kInvalidParameter = 87,
    kCannotRead = 1012,    // the store exists but cannot be read as a store
    kCannotWrite = 1013,   // the folder, the lock or the store cannot be written
    kKeyDeleted = 1018,    // the key of an open handle is gone from the store
    kTimeout = 1460,       // another writer kept the store locked too long
};

// Whether the key exists in the store (the root itself always does).
Status KeyExists(const std::filesystem::path& folder, const std::wstring& rootName, const KeyPath& key);

// Creates the key and every missing parent; nothing is written when it exists.
Status CreateKey(const std::filesystem::path& folder, const std::wstring& rootName, const KeyPath& key);

// Stores a string value in an existing key, keeping everything else in the store.
Status SetStringValue(const std::filesystem::path& folder, const std::wstring& rootName, const KeyPath& key,
                      const std::wstring& name, const std::wstring& value);

// Reads a string value back (the program itself never reads the registry).
std::optional<std::wstring> QueryStringValue(const std::filesystem::path& folder, const std::wstring& rootName,
                                             const KeyPath& key, const std::wstring& name);

}  // namespace platform::registry_store
