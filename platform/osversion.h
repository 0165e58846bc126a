// Stand-ins for the native version query and the Wine export test.
#pragma once

#include <cstdint>

namespace platform {

// The native extended version record, laid out as on Windows (284 bytes).
struct OsVersionInfoEx {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char16_t szCSDVersion[128];
    uint16_t wServicePackMajor;
    uint16_t wServicePackMinor;
    uint16_t wSuiteMask;
    uint8_t wProductType;
    uint8_t wReserved;
};
static_assert(sizeof(OsVersionInfoEx) == 284, "the native record is 284 bytes");

// Signature of the native call: fills the record, returns 0 on success.
using RtlGetVersionFn = int32_t (*)(OsVersionInfoEx* info);

// Looks up the native call in the loaded system library; null when missing.
RtlGetVersionFn FindRtlGetVersion();

// Whether the loaded system library exports "wine_get_version".
bool HasWineVersionExport();

// Whether the operating system itself is 64-bit.
bool Is64BitSystem();

}  // namespace platform
