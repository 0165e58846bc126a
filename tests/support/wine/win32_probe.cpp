/*
 * Asks Windows directly about the registry, the temporary folder, a file's access list and
 * sockets, so that tests can check a result without going through the code under test. The
 * functions share no state and can be called in any order. Trouble shows in the return value
 * alone, as false or an empty string, without an error code. Registry roots come in as
 * platform::HKEY and are cast to the native handle before use.
 */
#include "tests/support/wine/win32_probe.h"

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <windows.h>

namespace probe {

namespace {

::HKEY Native(platform::HKEY key) { return reinterpret_cast<::HKEY>(key); }

}  // namespace

bool ReadRegistryValue(platform::HKEY root, const wchar_t* subKey, const wchar_t* name, RegistryValue& value) {
    ::HKEY key = nullptr;
    if (::RegOpenKeyExW(Native(root), subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer this call only learns the size in bytes. The second call fills a buffer of
    // that size, and the resize keeps what it reports as written. If this first call fails, value
    // stays as the caller passed it.
    LONG status = ::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.assign(size, 0);
        status = ::RegQueryValueExW(key, name, nullptr, &type, value.data.data(), &size);
        value.data.resize(size);
        value.type = type;
    }
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool DeleteRegistryTree(platform::HKEY root, const wchar_t* subKey) {
    ::RegDeleteTreeW(Native(root), subKey);
    ::HKEY key = nullptr;
    // The delete's own status is ignored: the reopen decides, so a key that never existed counts
    // as gone too.
    if (::RegOpenKeyExW(Native(root), subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    ::RegCloseKey(key);
    return false;
}

std::wstring TempPath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // On success the length leaves out the null; a larger number is the size the call would have
    // needed.
    return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

bool GrantsAccessToEveryone(const std::wstring& path) {
    DWORD size = 0;
    ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<uint8_t> descriptor(size);
    if (!::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    ACL* acl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted)) return false;
    // No access list at all lets everybody in.
    if (!present || acl == nullptr) return true;

    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!::AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return false;
    bool granted = false;
    for (DWORD i = 0; i < acl->AceCount && !granted; ++i) {
        void* ace = nullptr;
        if (!::GetAce(acl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // Only allow entries for the Everyone SID count, and one with an empty mask grants
        // nothing.
        granted = allowed->Mask != 0 && ::EqualSid(&allowed->SidStart, everyone);
    }
    ::FreeSid(everyone);
    return granted;
}

bool CanCreateSocket() {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Winsock refuses every socket until WSAStartup has succeeded.
    if (s == INVALID_SOCKET) return false;
    ::closesocket(s);
    return true;
}

}  // namespace probe
