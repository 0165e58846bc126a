// A private configuration home for registry tests (XDG_CONFIG_HOME names a
// folder below a fresh one for the life of the object), and where the
// per-user store lies in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "platform/posix/registry_store.h"
#include "tests/support/temp_folder.h"

class ScopedConfigHome : public rig::TempFolder {
public:
    ScopedConfigHome() : TempFolder("XDG_CONFIG_HOME", "config") {}

    std::filesystem::path Folder() const { return platform::registry_store::StoreFolder(); }
    std::filesystem::path UserStore() const { return Folder() / "HKEY_CURRENT_USER.ini"; }
};

// The value as a fresh reader of the current user's store sees it; nullopt
// when the key or the value is missing.
inline std::optional<std::wstring> UserValue(const std::wstring& keyPath, const std::wstring& name) {
    namespace store = platform::registry_store;
    const std::optional<store::KeyPath> key = store::ParseKeyPath(keyPath.c_str());
    if (!key) return std::nullopt;
    return store::QueryStringValue(store::StoreFolder(), L"HKEY_CURRENT_USER", *key, name);
}
