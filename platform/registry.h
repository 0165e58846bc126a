// Stand-ins for the four registry calls the program makes (open, create, set a
// string value, close). Handles are opaque; the predefined roots are never closed.
#pragma once

#include <cstdint>

namespace platform {

struct RegistryKeyTag;
using HKEY = RegistryKeyTag*;
using REGSAM = uint32_t;

// The predefined root keys.
extern const HKEY kHKeyClassesRoot;
extern const HKEY kHKeyCurrentUser;
extern const HKEY kHKeyLocalMachine;
extern const HKEY kHKeyUsers;

constexpr REGSAM kKeyAllAccess = 0xF003F;
constexpr long kErrorSuccess = 0;

// Each returns kErrorSuccess (0) on success and a non-zero error code otherwise,
// like the calls they stand for.
long RegOpenKeyEx(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* result);
// No class, non-volatile, all access, default security.
long RegCreateKeyEx(HKEY root, const wchar_t* subKey, HKEY* result);
// Stores a REG_SZ value: the text and its terminating null.
long RegSetStringValueEx(HKEY key, const wchar_t* name, const wchar_t* value);
long RegCloseKey(HKEY key);

}  // namespace platform
