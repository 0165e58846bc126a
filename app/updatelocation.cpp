#include "app/updatelocation.h"

#include <array>
#include <string>

#include <wx/strconv.h>
#include <wx/string.h>

#include "app/app.h"
#include "app/constants.h"
#include "app/message.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/zqws.h"

namespace {

// One character for every byte. The system's converter refuses the five bytes
// Windows-1252 leaves unassigned (and with them the whole text); Windows maps
// those to the control characters of the same value, and so does this table.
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

std::wstring WidenServiceReply(const std::string& reply) {
    static const std::array<wchar_t, 256> table = MakeWindows1252Table();
    std::wstring wide;
    wide.reserve(reply.size());
    for (const char c : reply) wide += table[static_cast<unsigned char>(c)];
    return wide;
}

std::wstring UpdateLocationFromReply(const std::wstring& reply) {
    const CStdStr<wchar_t> status = GetStringField(reply, 0, '|');
    if (status.empty() || status.CompareNoCase(L"OK") != 0) return std::wstring();
    return GetStringField(reply, 2, '|');
}

bool CTessaLoomApp::GetUpdateLocation(std::wstring& url) {
    url.clear();
    {
        CZQWS service;
        service.AddParam("func", std::to_string(zqGetUpdateLocation));
        service.AddParam("param1", g_productId);
        url = UpdateLocationFromReply(WidenServiceReply(service.CallMethod("WSZQF")));
    }
    if (!url.empty()) return true;
    ShowMessage(L"There is a connection problem!\nPlease try again later!");
    return false;
}
