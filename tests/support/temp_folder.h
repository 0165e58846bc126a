// A private temporary folder for one test: TMPDIR points at it while the test
// runs, so the toolkit's temporary folder is ours and nothing else lands in it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class PrivateTempDir {
public:
    PrivateTempDir() {
        if (const char* old = std::getenv("TMPDIR")) m_oldTmpDir = old;
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaloom-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~PrivateTempDir() {
        if (m_oldTmpDir)
            ::setenv("TMPDIR", m_oldTmpDir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::wstring WidePath() const { return m_path.wstring(); }

    // Names in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_oldTmpDir;
};
