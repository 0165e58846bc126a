// Whether the running operating system meets a minimum version.
#pragma once

#include <cstdint>
#include <string>

// `minimum` is "major,minor,servicePack,bits", each field optional
// (defaults 5, 1, 0, 32).
bool IsOSAtLeast(const std::wstring& minimum);
bool IsOSVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack, uint16_t bits);
bool IsWindowsVersionAtLeast(uint16_t major, uint16_t minor, uint16_t servicePack);
bool Is64BitOS();
