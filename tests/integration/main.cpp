// Runs the integration tests inside an initialised toolkit with the program's
// own application object, without running its main sequence. CTest starts the
// executable in a private network namespace, under a private X server, with
// nginx serving the folder named by TESSALOOM_WWW.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include "app/app.h"

wxIMPLEMENT_APP_NO_MAIN(CTessaLoomApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) return 2;
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
