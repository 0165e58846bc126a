// Main of every test executable that needs a display: runs the tests inside an
// initialised toolkit with the program's own application object (named by the
// toolkit after argv[0], as in the real program), without running its main sequence.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include "app/app.h"
#include "tests/support/os.h"

wxIMPLEMENT_APP_NO_MAIN(CTessaLoomApp);

int main(int argc, char** argv) {
    rig::UseBinaryStandardOutput();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) return 2;
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
