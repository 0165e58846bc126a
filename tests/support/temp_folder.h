// A folder of the test's own and the environment that names it: the one
// fixture behind a private temporary folder (TMPDIR), Program Files
// (ProgramFiles) and configuration home (XDG_CONFIG_HOME).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rig {

// Sets (or unsets, with nullopt) an environment variable for one scope.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. Given a `variable`, that environment variable
// names the folder (or `below` inside it, which is not created) meanwhile, so
// that the code under test finds its files there and nothing else lands in it.
class TempFolder {
public:
    explicit TempFolder(const char* variable = nullptr, const std::filesystem::path& below = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaloom-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        if (variable) m_variable.emplace(variable, (below.empty() ? m_path : m_path / below).string());
    }
    ~TempFolder() {
        m_variable.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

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
    std::optional<EnvironmentOverride> m_variable;
};

}  // namespace rig
