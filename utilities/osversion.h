// Whether the running operating system meets a minimum version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/osversion.h"

// `minimum` is "major,minor,servicePack,bits", each field optional
// (defaults 5, 1, 0, 32).
bool IsOSAtLeast(const std::wstring& minimum);
bool IsOSVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack, uint16_t bits);
bool IsWindowsVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack);
bool Is64BitOS();

// The comparison on its own, so that it can be asked about any system.

// A system as the native version call and the word-size test describe it.
struct SystemVersion {
    uint32_t major;
    uint32_t minor;
    uint16_t servicePack;
    uint16_t bits;
};

// A minimum as read from its text; the defaults stand for 32-bit Windows XP.
struct OSMinimum {
    uint16_t major = 5;
    uint16_t minor = 1;
    uint16_t servicePack = 0;
    uint16_t bits = 32;
};

// Reads "major,minor,servicePack,bits": each field trimmed, converted like the
// run-time library's _wtoi and kept as its low 16 bits; empty fields keep the default.
OSMinimum ParseOSMinimum(const std::wstring& minimum);

// Later major or minor versions pass whatever their service pack.
bool SystemMeetsWindowsVersion(const SystemVersion& system, uint16_t major, uint16_t minor, uint16_t servicePack);
bool SystemMeetsMinimum(const SystemVersion& system, const OSMinimum& minimum);

// The running system as the native version call reports it (looked up once, as
// IsOSAtLeast looks it up); nothing when the call is missing or fails.
std::optional<SystemVersion> RunningSystemVersion();

// IsOSVersionAtLeast and IsWindowsVersionAtLeast for the system that `call`
// reports in the place of the native version call (null: the system lacks
// it). A call that is missing or fails meets no minimum, the empty one included.
bool ReportedSystemMeetsMinimum(platform::RtlGetVersionFn call, const OSMinimum& minimum);
bool ReportedSystemMeetsWindowsVersion(platform::RtlGetVersionFn call, uint16_t major, uint16_t minor,
                                       uint16_t servicePack);
