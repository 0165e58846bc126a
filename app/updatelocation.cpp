// The application's update-location query: the web service is asked
// (update/updatelocation.h), and a failure is told to the user here.
#include <string>

#include "app/app.h"
#include "ui/message.h"
#include "update/updatelocation.h"
#include "utilities/net/zqws.h"

bool CTessaLoomApp::GetUpdateLocation(std::wstring& url) {
    url.clear();
    {
        CZQWS service;
        url = QueryUpdateLocation(service).url;
    }
    if (!url.empty()) return true;
    ShowMessage(kConnectionProblem);
    return false;
}
