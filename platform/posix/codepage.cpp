#include "platform/codepage.h"

#include <array>

#include <wx/strconv.h>
#include <wx/string.h>

namespace platform {

namespace {

// The system's converter refuses the five unassigned bytes, and with them the
// whole text; the table maps each byte alone.
std::array<wchar_t, 256> MakeWindows1252Table() {
    std::array<wchar_t, 256> table{};
    wxCSConv windows1252("windows-1252");
    for (int byte = 0; byte < 256; ++byte) {
        const char narrow[2] = {static_cast<char>(byte), '\0'};
        const wxString wide(narrow, windows1252);
        table[byte] = wide.length() == 1 ? static_cast<wchar_t>(wide[0].GetValue()) : static_cast<wchar_t>(byte);
    }
    return table;
}

}  // namespace

std::wstring WidenAnsi(const std::string& text) {
    static const std::array<wchar_t, 256> table = MakeWindows1252Table();
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) wide += table[static_cast<unsigned char>(c)];
    return wide;
}

}  // namespace platform
