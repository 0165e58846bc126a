// Main of the test executables that need no display: the toolkit's base
// library started, no application object.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "tests/support/os.h"

int main(int argc, char** argv) {
    rig::UseBinaryStandardOutput();
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 2;
    return RUN_ALL_TESTS();
}
