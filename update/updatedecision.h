// The update check's decision, as a value: what the fetched update-info file
// means for the installed version. No toolkit window, no box and no browser
// here; updatecheck.h tells the user.
#pragma once

#include <string>

#include "update/updatefetch.h"

enum class UpdateOutcome {
    kNewerSetup,     // a newer setup is offered and this system may install it
    kHostNotFound,   // the update-info URL's host does not resolve
    kInfoNotFound,   // no usable update-info text, or it lacks a required value
    kOSTooOld,       // the setup's minimum operating system is not met
    kAlreadyLatest,  // the offered version is not newer than the installed one
};

struct UpdateDecision {
    UpdateOutcome outcome;
    // With kNewerSetup, the setup's URL as it goes to the browser; else empty.
    std::wstring setupUrl;
};

// Decides on what the fetch of `updateInfoUrl` brought: the host first, then
// the parse (its operating-system test before the versions), then the
// comparison.
UpdateDecision DecideUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl,
                            const UpdateInfoFetch& fetch);

// True when `offered`, read as a decimal number, is greater than `installed`.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);
