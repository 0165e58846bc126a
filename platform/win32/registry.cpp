/*
 * Wraps the system's registry calls behind platform::HKEY, converting handles on the way in and
 * out and returning the system's status codes unchanged. A key obtained from RegOpenKeyEx or
 * RegCreateKeyEx belongs to the caller, who gives it back through RegCloseKey.
 */
#include "platform/win32/windows_api.h"

#include <cwchar>

#include "platform/registry.h"

namespace {

// The predefined roots, taken here because inside namespace platform the
// system's macros would name platform::HKEY.
const ::HKEY kNativeClassesRoot = HKEY_CLASSES_ROOT;
const ::HKEY kNativeCurrentUser = HKEY_CURRENT_USER;
const ::HKEY kNativeLocalMachine = HKEY_LOCAL_MACHINE;
const ::HKEY kNativeUsers = HKEY_USERS;

}  // namespace

namespace platform {

namespace {

// platform::HKEY carries the system's own handle value unchanged.
::HKEY ToNative(HKEY key) { return reinterpret_cast<::HKEY>(key); }
HKEY FromNative(::HKEY key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

// These follow the kNative constants because initialization within one source file runs in order
// of definition.
const HKEY kHKeyClassesRoot = FromNative(kNativeClassesRoot);
const HKEY kHKeyCurrentUser = FromNative(kNativeCurrentUser);
const HKEY kHKeyLocalMachine = FromNative(kNativeLocalMachine);
const HKEY kHKeyUsers = FromNative(kNativeUsers);

long RegOpenKeyEx(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    ::HKEY opened = nullptr;
    // The handle goes into a local first, so that on failure the caller's result is null.
    const LONG status = ::RegOpenKeyExW(ToNative(root), subKey, 0, access, &opened);
    *result = status == ERROR_SUCCESS ? FromNative(opened) : nullptr;
    return status;
}

long RegCreateKeyEx(HKEY root, const wchar_t* subKey, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    ::HKEY created = nullptr;
    // Whether the key was created or already existed is not passed on; both count as success.
    DWORD disposition = 0;
    const LONG status = ::RegCreateKeyExW(ToNative(root), subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &created, &disposition);
    *result = status == ERROR_SUCCESS ? FromNative(created) : nullptr;
    return status;
}

long RegSetStringValueEx(HKEY key, const wchar_t* name, const wchar_t* value) {
    if (value == nullptr) return ERROR_INVALID_PARAMETER;
    // The stored size counts the terminating null; it must fit the call's 32-bit size.
    const size_t units = std::wcslen(value) + 1;
    // Checked in units before multiplying, so the byte count cannot overflow: "ab" is 3 units with
    // its null, stored as 6 bytes.
    if (units > MAXDWORD / sizeof(wchar_t)) return ERROR_INVALID_PARAMETER;
    return ::RegSetValueExW(ToNative(key), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(units * sizeof(wchar_t)));
}

long RegCloseKey(HKEY key) { return ::RegCloseKey(ToNative(key)); }

}  // namespace platform
