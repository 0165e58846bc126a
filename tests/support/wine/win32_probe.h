// Direct system calls the Windows tests use to look at results from outside the
// code under test, and where Wine shows a host path. The only test file that
// sees the Windows headers is the matching source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace probe {

constexpr uint32_t kRegSz = 1;

struct RegistryValue {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// Reads a value with RegQueryValueExW from a key opened for reading only.
bool ReadRegistryValue(platform::HKEY root, const wchar_t* subKey, const wchar_t* name, RegistryValue& value);

// Removes a key with everything below it; true when it is gone afterwards.
bool DeleteRegistryTree(platform::HKEY root, const wchar_t* subKey);

// The temporary folder as GetTempPathW reports it.
std::wstring TempPath();

// A host (Unix) path as Wine shows it: the host's root is drive Z:.
inline std::wstring HostPath(const std::string& unixPath) {
    return L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
}

// Whether the file's access list lets everybody in.
bool GrantsAccessToEveryone(const std::wstring& path);

// Whether a socket can be made now, that is whether the socket library is started.
bool CanCreateSocket();

}  // namespace probe
