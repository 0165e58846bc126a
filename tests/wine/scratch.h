// Folders and paths for the Windows tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "win32_probe.h"

namespace wine_test {

// A host (Unix) path as Wine shows it: the host's root is drive Z:.
inline std::wstring HostPath(const std::string& unixPath) {
    return L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
}

// An empty folder of the running test's own in the system's temporary folder,
// removed with everything in it when the object goes away.
class ScratchFolder {
public:
    ScratchFolder() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("tessaloom-") + test->test_suite_name() + "-" + test->name();
        std::wstring wide(name.begin(), name.end());
        for (wchar_t& c : wide)
            if (c == L'/') c = L'-';
        m_path = std::filesystem::path(probe::TempPath()) / wide;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with a backslash at the end, as the system reports folders.
    std::wstring Folder() const { return m_path.wstring() + L"\\"; }
    std::wstring File(const std::wstring& name) const { return (m_path / name).wstring(); }

private:
    std::filesystem::path m_path;
};

}  // namespace wine_test
