// The Program Files folder: where this platform finds it, and the folders it
// does not name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/shellfolders.h"
#include "tests/support/temp_folder.h"
#include "utilities/folders.h"

namespace {

using rig::EnvironmentOverride;

// Each block holds an override of its own, so set, empty and unset are checked apart. The named
// constant and the bare 38 must give the same folder.
TEST(SpecialFolderPathTest, ProgramFilesComesFromTheEnvironmentElseOpt) {
    {
        EnvironmentOverride programFiles("ProgramFiles", std::string("/srv/Program Files"));
        EXPECT_EQ(GetSpecialFolderPath(platform::kCsidlProgramFiles), L"/srv/Program Files");
        EXPECT_EQ(GetSpecialFolderPath(38), L"/srv/Program Files");
    }
    {
        // Set but empty counts as unset: the answer is /opt, not an empty path.
        EnvironmentOverride programFiles("ProgramFiles", std::string(""));
        EXPECT_EQ(GetSpecialFolderPath(38), L"/opt");
    }
    {
        EnvironmentOverride programFiles("ProgramFiles", std::nullopt);
        EXPECT_EQ(GetSpecialFolderPath(38), L"/opt");
    }
}

TEST(SpecialFolderPathTest, OtherFoldersAreNotNamed) {
    EnvironmentOverride programFiles("ProgramFiles", std::string("/srv/Program Files"));
    // 36, 37 and 39 sit right beside the one known number, and 0x8026 is 38 (0x26) with the 0x8000
    // bit added, which must not be masked away.
    for (int csidl : {-1, 0, 5, 26, 36, 37, 39, 42, 0x8026}) {
        EXPECT_EQ(GetSpecialFolderPath(csidl), L"") << csidl;
        std::wstring path = L"untouched";
        EXPECT_FALSE(platform::GetSpecialFolderPath(csidl, path)) << csidl;
    }
}

}  // namespace
