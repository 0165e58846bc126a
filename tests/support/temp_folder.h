// A folder of the test's own and the environment that names it: the one
// fixture behind a private temporary folder (TMPDIR), Program Files
// (ProgramFiles) and configuration home (XDG_CONFIG_HOME), on Linux and on Windows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/os.h"

namespace rig {

// Sets (or unsets, with nullopt) an environment variable for one scope.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        SetEnvironment(name, value);
    }
    ~EnvironmentOverride() { SetEnvironment(m_name.c_str(), m_old); }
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
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        std::mt19937_64 random(static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count() ^ reinterpret_cast<std::uintptr_t>(this)));
        // A name nobody holds yet: creating it is what takes it.
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate = parent / ("tessaloom-test-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) m_path = candidate;
        }
        if (m_path.empty()) throw std::runtime_error("no temporary folder in " + parent.string());
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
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
    std::wstring File(const std::wstring& name) const { return (m_path / name).wstring(); }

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
