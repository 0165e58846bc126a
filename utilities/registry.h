// CRegistry: owns one registry key handle and closes it when it goes away.
#pragma once

#include "platform/registry.h"

class CRegistry {
public:
    explicit CRegistry(platform::HKEY hKey);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    bool Open(platform::HKEY hRoot, const wchar_t* szSubKey, platform::REGSAM samDesired);
    bool Create(platform::HKEY hRoot, const wchar_t* szSubKey);
    bool SetStringValue(const wchar_t* szName, const wchar_t* szValue);
    void Close();

private:
    platform::HKEY m_hKey;
};

// Opens the key with all access or, when that fails, creates it: true when
// `key` then holds it. `key` must hold no opened key yet.
bool OpenOrCreateKey(CRegistry& key, platform::HKEY hRoot, const wchar_t* szSubKey);
