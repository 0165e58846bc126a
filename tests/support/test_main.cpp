// Runs the unit tests with the toolkit's base library initialised (no display,
// no application object).
#include <gtest/gtest.h>
#include <wx/init.h>

#include "app/app.h"

// Code under test that could reach the application object links against this;
// no unit test runs such a path.
CTessaLoomApp& wxGetApp() { return *static_cast<CTessaLoomApp*>(wxApp::GetInstance()); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 2;
    return RUN_ALL_TESTS();
}
