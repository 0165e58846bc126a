#include "ui/message.h"

#include <wx/msgdlg.h>

#include "ui/splashwnd.h"

void ShowMessage(const std::wstring& text) {
    CSplashWnd::CloseOpenSplash();
    wxMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}
