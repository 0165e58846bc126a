// Catches every modal dialog the code under test opens, in-process, through the
// toolkit's modal-dialog hook: records it and answers OK without showing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "app/app.h"

struct CaughtMessage {
    std::wstring text;
    std::wstring caption;
    long style = 0;
    bool hasParent = false;
    bool splashOpen = false;  // whether the splash window still existed when the box opened
};

class MessageCatcher : public wxModalDialogHook {
public:
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }

    std::vector<CaughtMessage> messages;
    // Runs when a box opens, before it is answered (for checks at that moment).
    std::function<void(const CaughtMessage&)> onMessage;

protected:
    int Enter(wxDialog* dialog) override {
        CaughtMessage caught;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            caught.text = box->GetMessage().ToStdWstring();
            caught.caption = box->GetTitle().ToStdWstring();
            caught.style = box->GetMessageDialogStyle();
        } else {
            caught.caption = dialog->GetTitle().ToStdWstring();
        }
        caught.hasParent = dialog->GetParent() != nullptr;
        caught.splashOpen = wxTheApp && static_cast<CTessaLoomApp*>(wxTheApp)->GetSplash() != nullptr;
        messages.push_back(caught);
        if (onMessage) onMessage(caught);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};
