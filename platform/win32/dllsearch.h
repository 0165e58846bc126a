// Where the Windows program's libraries come from: System32, never the
// program's own folder (a Downloads folder, where anyone may have left a
// library) nor the current folder.
#pragma once

#include <cstddef>

namespace platform {

enum class DllArrival { kKnown, kManifest, kDelayed, kRunTime, kPresent };

struct ProgramDll {
    const wchar_t* name;
    DllArrival arrival;
};

// Every library the program may load (platform/win32/dlls.inc).
extern const ProgramDll kProgramDlls[];
extern const size_t kProgramDllCount;

enum class DllSearchOutcome {
    // Every later load searches System32 only.
    kSystem32Only,
    // The system cannot be told so (Windows 7 without its 2011 loader update):
    // the current folder is out of the search, and every library of the list
    // that comes in later is loaded from System32 by its full path, so that a
    // load by name finds it loaded already.
    kLoadedFromSystem32,
};

// Restricts where libraries come from for the rest of the process; called
// before anything else runs. `useDefaultDirectories` false takes the second
// way even where the first is open (for tests).
DllSearchOutcome RestrictDllSearch(bool useDefaultDirectories = true);

}  // namespace platform
