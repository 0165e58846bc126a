#include "utilities/registry.h"

using namespace platform;

CRegistry::CRegistry(HKEY hKey) : m_hKey(hKey) {}

CRegistry::~CRegistry() { Close(); }

// Open and Create replace the held handle without closing it: they are meant for
// an object that holds no opened key (the handle it was constructed with, at most).
bool CRegistry::Open(HKEY hRoot, const wchar_t* szSubKey, REGSAM samDesired) {
    return RegOpenKeyEx(hRoot, szSubKey, samDesired, &m_hKey) == kErrorSuccess;
}

bool CRegistry::Create(HKEY hRoot, const wchar_t* szSubKey) {
    return RegCreateKeyEx(hRoot, szSubKey, &m_hKey) == kErrorSuccess;
}

bool CRegistry::SetStringValue(const wchar_t* szName, const wchar_t* szValue) {
    return RegSetStringValueEx(m_hKey, szName, szValue) == kErrorSuccess;
}

void CRegistry::Close() {
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

bool OpenOrCreateKey(CRegistry& key, HKEY hRoot, const wchar_t* szSubKey) {
    return key.Open(hRoot, szSubKey, kKeyAllAccess) || key.Create(hRoot, szSubKey);
}
