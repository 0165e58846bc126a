// The Windows program's entry point (the linker is told its name): before the
// C run-time starts, and with it the toolkit and everything that loads a
// library by name, the search for libraries is restricted to System32.
#include "platform/win32/dllsearch.h"

// The C run-time's own entry point for a GUI program (mingw-w64's crtexe).
extern "C" int WinMainCRTStartup();

// The stack guard is set by a constructor that runs inside the run-time's
// start, while this frame is still open: no canary here.
extern "C" __attribute__((no_stack_protector)) int TessaLoomEntry() {
    platform::RestrictDllSearch();
    return WinMainCRTStartup();
}
