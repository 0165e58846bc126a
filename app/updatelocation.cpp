#include "app/updatelocation.h"

#include <string>

#include "app/app.h"
#include "app/constants.h"
#include "ui/message.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/net/zqws.h"
#include "utilities/text.h"

std::wstring WidenServiceReply(const std::string& reply) { return WideFromAnsi(reply); }

std::wstring UpdateLocationFromReply(const std::wstring& reply) {
    // The fields are read together; only an "OK" status lets the location out.
    const CStdStr<wchar_t> status = GetStringField(reply, 0, '|');
    const CStdStr<wchar_t> location = GetStringField(reply, 2, '|');
    if (status.empty() || status.CompareNoCase(L"OK") != 0) return std::wstring();
    return location;
}

bool CTessaLoomApp::GetUpdateLocation(std::wstring& url) {
    url.clear();
    {
        CZQWS service;
        service.AddParam("func", std::to_string(kZQGetUpdateLocation));
        service.AddParam("param1", g_productId);
        url = UpdateLocationFromReply(WidenServiceReply(service.CallMethod("WSZQF")));
    }
    if (!url.empty()) return true;
    ShowMessage(kConnectionProblem);
    return false;
}
