// What the user is told of each outcome of the update check: the one mapping,
// kept apart from the box that shows it (updatecheck.h), so that a program
// without windows can say the same words.
#pragma once

#include <string>

#include "update/updatedecision.h"

// The text the user is shown for an outcome. For kNewerSetup it is the notice
// that the download begins, which the setup's file name completes.
std::wstring UpdateOutcomeMessage(UpdateOutcome outcome);

// The whole notice that the download of `setupFileName` begins.
std::wstring SetupNotice(const std::wstring& setupFileName);
