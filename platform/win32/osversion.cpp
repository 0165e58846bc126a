/*
 * Finds out about the running system through exports of the already loaded ntdll.dll and, in a
 * 32-bit build, through the process's WOW64 state.
 */
#include "platform/win32/windows_api.h"

#include "platform/osversion.h"

namespace platform {

namespace {

HMODULE SystemLibrary() { return ::GetModuleHandleW(L"ntdll.dll"); }

}  // namespace

RtlGetVersionFn FindRtlGetVersion() {
    const HMODULE ntdll = SystemLibrary();
    if (ntdll == nullptr) return nullptr;
    // The export's real parameter is the system's own record, laid out like ours.
    return reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
}

bool HasWineVersionExport() {
    const HMODULE ntdll = SystemLibrary();
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool Is64BitSystem() {
    if constexpr (sizeof(void*) == 8) {
        return true;
    } else {
        // A 32-bit process is emulated only on a 64-bit system; if the query fails, the answer is
        // false.
        BOOL emulated = FALSE;
        return ::IsWow64Process(::GetCurrentProcess(), &emulated) && emulated;
    }
}

}  // namespace platform
