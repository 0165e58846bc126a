/*
 * Restricts library loading to System32, by one of two ways. RestrictDllSearch first looks up the
 * system call that sets this for the whole process. If the call is absent, fails or is not wanted,
 * it walks the table built from dlls.inc and loads the delayed and run-time entries by full path.
 */
#include "platform/win32/dllsearch.h"

#include "platform/win32/windows_api.h"

namespace platform {

const ProgramDll kProgramDlls[] = {
#define TESSALOOM_DLL(name, arrival) {L"" name, DllArrival::k##arrival},
#include "platform/win32/dlls.inc"
#undef TESSALOOM_DLL
};
const size_t kProgramDllCount = sizeof kProgramDlls / sizeof kProgramDlls[0];

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Windows 7 has the call only with its 2011 loader update (KB2533623).
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories() {
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return nullptr;
    return reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
}

bool ComesInLater(DllArrival arrival) { return arrival == DllArrival::kDelayed || arrival == DllArrival::kRunTime; }

void LoadFromSystem32(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const UINT folder = ::GetSystemDirectoryW(path, MAX_PATH);
    // A buffer that is too small yields the size needed, not 0, so both results mean there is no
    // usable path.
    if (folder == 0 || folder >= MAX_PATH) return;
    UINT length = folder;
    if (path[length - 1] != L'\\') path[length++] = L'\\';
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        // Leaves room for the terminating null: with MAX_PATH at 260, the last character can go to
        // index 258 and the null to 259. A longer name is not loaded at all, rather than cut
        // short.
        if (length + 1 >= MAX_PATH) return;
        path[length++] = *c;
    }
    path[length] = L'\0';
    // Kept for the life of the process; a library the system lacks stays unloaded.
    ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

DllSearchOutcome RestrictDllSearch(bool useDefaultDirectories) {
    const SetDefaultDllDirectoriesFn setDefault = useDefaultDirectories ? FindSetDefaultDllDirectories() : nullptr;
    if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return DllSearchOutcome::kSystem32Only;
    ::SetDllDirectoryW(L"");
    for (size_t i = 0; i < kProgramDllCount; ++i) {
        if (ComesInLater(kProgramDlls[i].arrival)) LoadFromSystem32(kProgramDlls[i].name);
    }
    return DllSearchOutcome::kLoadedFromSystem32;
}

}  // namespace platform
