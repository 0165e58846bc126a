#include "utilities/inifile.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <climits>

namespace {

// Local file only, and backslashes are data (UNC paths), not escapes.
constexpr long kIniStyle = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS;

}  // namespace

CIniFile::CIniFile(const std::wstring& fileName, const std::wstring& section) { Load(fileName, section); }

CIniFile::~CIniFile() = default;

void CIniFile::Load(const std::wstring& fileName, const std::wstring& section) {
    m_config.reset();
    m_fileName = fileName;
    m_section = section;
    {
        // Malformed lines are skipped; their diagnostics are of no use to anyone.
        wxLogNull quiet;
        m_config = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, m_fileName, wxEmptyString,
                                                  kIniStyle, wxConvAuto());
    }
    // Values may come from the network: expanding $VAR or %VAR% in them would
    // copy the user's environment into whatever the value is used for.
    m_config->SetExpandEnvVars(false);
    SetSection(m_section);
}

void CIniFile::SetSection(const std::wstring& section) {
    if (!m_config) return;
    m_config->SetPath(L"/");
    m_config->SetPath(section);
}

std::wstring CIniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& defaultValue) {
    SetSection(section);
    if (!m_config) return defaultValue;
    return m_config->Read(key, wxString(defaultValue)).ToStdWstring();
}

int CIniFile::ReadInt(const std::wstring& section, const std::wstring& key, int defaultValue) {
    SetSection(section);
    if (!m_config) return defaultValue;
    // The toolkit reads into a long, which is wider than int here; a value
    // outside int's range falls back to the default, as it does where the two
    // are the same size.
    long value = 0;
    if (!m_config->Read(key, &value)) return defaultValue;
    if (value < INT_MIN || value > INT_MAX) return defaultValue;
    return static_cast<int>(value);
}

bool CIniFile::GetSectionKeys(const std::wstring& section, std::vector<std::wstring>& keys) {
    keys.clear();
    SetSection(section);
    if (!m_config) return false;
    wxString name;
    long index = 0;
    for (bool more = m_config->GetFirstEntry(name, index); more; more = m_config->GetNextEntry(name, index))
        keys.push_back(name.ToStdWstring());
    return !keys.empty();
}
