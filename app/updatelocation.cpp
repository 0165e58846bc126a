#include "app/app.h"
#include "app/message.h"

// Asks the web service where the update-info file lives (being built).
bool CTessaLoomApp::GetUpdateLocation(std::wstring& url) {
    url.clear();
    ShowMessage(L"There is a connection problem!\nPlease try again later!");
    return false;
}
