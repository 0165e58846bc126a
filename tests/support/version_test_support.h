// Shared by the version-probe tests: the PE fixtures built from
// tests/fixtures/version/*.rc (what each gives: tests/tables/version_cases.h),
// a private temporary folder, and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tables/version_cases.h"

namespace version_test {

namespace fs = std::filesystem;

using rig::EnvironmentOverride;
using rig::TempFolder;

// Both builds of each script: PE32+ (<name>.exe) and PE32 (<name>-32.exe).
inline const char* const kFormats[] = {"", "-32"};

inline fs::path FixturePath(const std::string& name, const std::string& format) {
    return fs::path(TESSALOOM_VERSION_FIXTURES_DIR) / (name + format + ".exe");
}

inline std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

}  // namespace version_test
