// Runs the service tests inside an initialised toolkit with the program's own
// application object, without running its main sequence.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "app/app.h"

wxIMPLEMENT_APP_NO_MAIN(CTessaLoomApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) return 2;
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
