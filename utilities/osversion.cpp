#include "utilities/osversion.h"

#include <climits>
#include <optional>

#include "base/encoding.h"
#include "utilities/mfc/stdstring.h"

namespace {

// The run-time library's _wtoi: blanks, a sign, then digits up to the first
// other character; no digits read as 0, a value past the int range is clamped.
// (The fields come trimmed, so only the sign and the digits are ever read.)
int RuntimeWtoi(const std::wstring& text) {
    const wchar_t* p = text.data();
    const long long value = base::ReadSignedDecimal(p, text.data() + text.size());
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void ReadField(const std::wstring& minimum, int index, uint16_t& field) {
    const CStdStr<wchar_t> text = GetStringField(minimum, index, ',');
    if (!text.empty()) field = static_cast<uint16_t>(static_cast<unsigned>(RuntimeWtoi(text)));
}

platform::RtlGetVersionFn NativeVersionCall() {
    // Looked up once per process; a function-local static is initialised exactly
    // once even when first calls race.
    static const platform::RtlGetVersionFn call = platform::FindRtlGetVersion();
    return call;
}

// The system as `call` reports it, or nothing when the call is missing or fails.
std::optional<SystemVersion> ReportedSystem(platform::RtlGetVersionFn call) {
    if (call == nullptr) return std::nullopt;
    platform::OsVersionInfoEx info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (call(&info) != 0) return std::nullopt;
    return SystemVersion{info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor,
                         static_cast<uint16_t>(Is64BitOS() ? 64 : 32)};
}

}  // namespace

OSMinimum ParseOSMinimum(const std::wstring& minimum) {
    OSMinimum result;
    ReadField(minimum, 0, result.major);
    ReadField(minimum, 1, result.minor);
    ReadField(minimum, 2, result.servicePack);
    ReadField(minimum, 3, result.bits);
    return result;
}

bool SystemMeetsWindowsVersion(const SystemVersion& system, uint16_t major, uint16_t minor, uint16_t servicePack) {
    if (system.major != major) return system.major > major;
    if (system.minor != minor) return system.minor > minor;
    return system.servicePack >= servicePack;
}

bool SystemMeetsMinimum(const SystemVersion& system, const OSMinimum& minimum) {
    return SystemMeetsWindowsVersion(system, minimum.major, minimum.minor, minimum.servicePack) &&
           system.bits >= minimum.bits;
}

bool IsOSAtLeast(const std::wstring& minimum) {
    const OSMinimum parsed = ParseOSMinimum(minimum);
    return IsOSVersionAtLeast(parsed.major, parsed.minor, parsed.servicePack, parsed.bits);
}

bool ReportedSystemMeetsMinimum(platform::RtlGetVersionFn call, const OSMinimum& minimum) {
    const std::optional<SystemVersion> system = ReportedSystem(call);
    return system && SystemMeetsMinimum(*system, minimum);
}

bool ReportedSystemMeetsWindowsVersion(platform::RtlGetVersionFn call, uint16_t major, uint16_t minor,
                                       uint16_t servicePack) {
    const std::optional<SystemVersion> system = ReportedSystem(call);
    return system && SystemMeetsWindowsVersion(*system, major, minor, servicePack);
}

std::optional<SystemVersion> RunningSystemVersion() { return ReportedSystem(NativeVersionCall()); }

bool IsOSVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack, uint16_t bits) {
    return ReportedSystemMeetsMinimum(NativeVersionCall(), OSMinimum{major, minor, servicePack, bits});
}

bool IsWindowsVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack) {
    return ReportedSystemMeetsWindowsVersion(NativeVersionCall(), major, minor, servicePack);
}

bool Is64BitOS() { return platform::Is64BitSystem(); }
