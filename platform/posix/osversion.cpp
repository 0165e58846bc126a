#include "platform/osversion.h"

#include <cstring>

namespace platform {

namespace {

constexpr int32_t kStatusSuccess = 0;
constexpr int32_t kStatusInvalidParameter = static_cast<int32_t>(0xC000000Du);
// The basic record ends before the service-pack fields.
constexpr uint32_t kBasicRecordSize = 276;
constexpr uint32_t kPlatformWin32Nt = 2;
constexpr uint8_t kProductWorkstation = 1;

// Stands in for a current 64-bit desktop Windows, the system the program's
// minimums are written against. Like the native call it fills only as much of
// the record as its size field announces.
int32_t ReportWindows10(OsVersionInfoEx* info) {
    if (info == nullptr || info->dwOSVersionInfoSize < kBasicRecordSize) return kStatusInvalidParameter;
    const uint32_t size = info->dwOSVersionInfoSize;
    const bool extended = size >= sizeof(OsVersionInfoEx);
    std::memset(reinterpret_cast<char*>(info) + sizeof(info->dwOSVersionInfoSize), 0,
                (extended ? sizeof(OsVersionInfoEx) : kBasicRecordSize) - sizeof(info->dwOSVersionInfoSize));
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = kPlatformWin32Nt;
    if (extended) info->wProductType = kProductWorkstation;
    return kStatusSuccess;
}

}  // namespace

RtlGetVersionFn FindRtlGetVersion() { return &ReportWindows10; }

bool HasWineVersionExport() { return false; }

bool Is64BitSystem() { return true; }

}  // namespace platform
