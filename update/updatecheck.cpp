#include "update/updatecheck.h"

#include "app/message.h"

// Being built.
bool CheckForUpdate(const std::wstring&, const std::wstring&, std::wstring&) {
    ShowMessage(L"Update info file not found!\nPlease try again later!");
    return false;
}
