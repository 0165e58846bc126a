// The update check: fetch the update-info file, decide (updatedecision.h), and
// tell the user (in the words of updatemessage.h): the one place where an
// outcome becomes a box or the browser's hand-off.
#pragma once

#include <string>

#include "update/updatedecision.h"
#include "update/updatemessage.h"

// True with the setup's URL in `setupUrl` when a newer setup is offered;
// otherwise false after exactly one message has been shown.
bool CheckForUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl, std::wstring& setupUrl);

// Tells the user that the download of `setupFileName` begins and, once the box
// is closed, hands `setupUrl` to the default browser; nothing of it once the
// run has been ended (platform/waiting.h).
void HandOffSetup(const std::wstring& setupUrl, const std::wstring& setupFileName);
