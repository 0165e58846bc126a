#include "tests/support/fuzz_support.h"

#include <cstdlib>

#include <wx/init.h>

void Check(bool condition) {
    if (!condition) std::abort();
}

void StartToolkit() {
    static wxInitializer toolkit;
    Check(toolkit.IsOk());
}
