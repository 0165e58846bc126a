#include "ui/message.h"

#include <wx/msgdlg.h>

#include "platform/waiting.h"
#include "ui/splashwnd.h"

void ShowMessage(const std::wstring& text) {
    CSplashWnd::CloseOpenSplash();
    // A run that was ended (the splash closed, the session over) says nothing more.
    if (platform::RunEnded()) return;
    wxMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}
