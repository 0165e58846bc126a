// The update check: fetch the update-info file, compare versions, tell the user.
#pragma once

#include <string>

// True with the setup's URL in `setupUrl` when a newer setup is offered;
// otherwise false after exactly one message has been shown.
bool CheckForUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl, std::wstring& setupUrl);

// True when `offered`, read as a decimal number, is greater than `installed`.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);
