#include "app/updatelocation.h"

#include <string>

#include "app/app.h"
#include "app/constants.h"
#include "ui/message.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/net/zqws.h"
#include "utilities/text.h"

std::wstring WidenServiceReply(const std::string& reply) { return WideFromAnsi(reply); }

std::optional<std::wstring> UpdateLocationFromReply(const std::wstring& reply) {
    // The fields are read together; only an "OK" status lets the location out.
    const CStdStr<wchar_t> status = GetStringField(reply, 0, '|');
    const CStdStr<wchar_t> location = GetStringField(reply, 2, '|');
    if (status.empty() || status.CompareNoCase(L"OK") != 0 || location.empty()) return std::nullopt;
    return std::wstring(location);
}

bool CTessaLoomApp::GetUpdateLocation(std::wstring& url) {
    url.clear();
    {
        CZQWS service;
        service.AddParam("func", std::to_string(kZQGetUpdateLocation));
        service.AddParam("param1", g_productId);
        // The method's empty text on any failure widens to an empty reply, which names no location.
        url = UpdateLocationFromReply(WidenServiceReply(service.CallMethod("WSZQF"))).value_or(std::wstring());
    }
    if (!url.empty()) return true;
    ShowMessage(kConnectionProblem);
    return false;
}
