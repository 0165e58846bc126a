// Shared by the version-probe tests: the PE fixtures built from
// tests/fixtures/version/*.rc (what each gives: tests/tables/version_cases.h),
// a private temporary folder, and whole-file reads and writes of their bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/tables/version_cases.h"

namespace version_test {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;
using rig::EnvironmentOverride;
using rig::ReadFileBytes;
using rig::TempFolder;
using rig::WriteFileBytes;

// Both builds of each script: PE32+ (<name>.exe) and PE32 (<name>-32.exe).
inline const char* const kFormats[] = {"", "-32"};

inline fs::path FixturePath(const std::string& name, const std::string& format) {
    return fs::path(TESSALOOM_VERSION_FIXTURES_DIR) / (name + format + ".exe");
}

}  // namespace version_test
