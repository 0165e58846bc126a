/*
 * Takes the splash down before blocking in a modal message box.
 */
#include "app/message.h"

#include <wx/msgdlg.h>

#include "app/app.h"

void ShowMessage(const std::wstring& text) {
    wxGetApp().CloseSplash();
    wxMessageBox(text, "Message", wxOK | wxCENTRE, nullptr);
}
