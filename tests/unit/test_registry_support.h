// A private configuration home for registry tests: a fresh folder that
// XDG_CONFIG_HOME points at for the life of the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "platform/posix/registry_store.h"

class ScopedConfigHome {
public:
    ScopedConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaloom-reg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        m_root = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_saved = old;
        Point(m_root / "config");
    }
    ~ScopedConfigHome() {
        if (m_saved)
            setenv("XDG_CONFIG_HOME", m_saved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    // Points XDG_CONFIG_HOME somewhere else (below Root(), usually).
    void Point(const std::filesystem::path& configHome) { setenv("XDG_CONFIG_HOME", configHome.c_str(), 1); }

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Folder() const { return platform::registry_store::StoreFolder(); }
    std::filesystem::path UserStore() const { return Folder() / "HKEY_CURRENT_USER.ini"; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_saved;
};

// The value as a fresh reader of the current user's store sees it; nullopt
// when the key or the value is missing.
inline std::optional<std::wstring> UserValue(const std::wstring& keyPath, const std::wstring& name) {
    namespace store = platform::registry_store;
    const std::optional<store::KeyPath> key = store::ParseKeyPath(keyPath.c_str());
    if (!key) return std::nullopt;
    return store::QueryStringValue(store::StoreFolder(), L"HKEY_CURRENT_USER", *key, name);
}
