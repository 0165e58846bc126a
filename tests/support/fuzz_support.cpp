#include "tests/support/fuzz_support.h"

#include <cstdlib>

#include <wx/init.h>

#include "app/app.h"

// The application library refers to the application object; no fuzz target
// runs one, and none of the code they reach asks for it.
CTessaLoomApp& wxGetApp() { return *static_cast<CTessaLoomApp*>(wxApp::GetInstance()); }

void Check(bool condition) {
    if (!condition) std::abort();
}

void StartToolkit() {
    static wxInitializer toolkit;
    Check(toolkit.IsOk());
}
