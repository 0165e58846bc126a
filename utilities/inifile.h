// CIniFile: reads an INI file through the toolkit's INI class. Read-only: the
// file is parsed once when loaded and never written back.
#pragma once

#include <memory>
#include <string>
#include <vector>

class wxFileConfig;

class CIniFile {
public:
    CIniFile(const std::wstring& fileName, const std::wstring& section);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    void Load(const std::wstring& fileName, const std::wstring& section);
    void SetSection(const std::wstring& section);
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue);
    int ReadInt(const std::wstring& section, const std::wstring& key, int defaultValue);
    // Key names of the section in the reader's order (by name, ignoring case);
    // true when there is at least one.
    bool GetSectionKeys(const std::wstring& section, std::vector<std::wstring>& keys);

private:
    std::wstring m_fileName;
    std::wstring m_section;
    std::unique_ptr<wxFileConfig> m_config;
};
