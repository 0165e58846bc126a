// The Windows console program's entry point (the linker is told its name): as
// the windowed program's (entry.cpp), the search for libraries is restricted
// to System32 before the C run-time starts.
#include "platform/win32/dllsearch.h"

// The C run-time's own entry point for a console program (mingw-w64's crtexe).
extern "C" int mainCRTStartup();

// The stack guard is set by a constructor that runs inside the run-time's
// start, while this frame is still open: no canary here.
extern "C" __attribute__((no_stack_protector)) int TessaLoomConsoleEntry() {
    platform::RestrictDllSearch();
    return mainCRTStartup();
}
