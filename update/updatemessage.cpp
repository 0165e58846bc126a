/*
 * Maps each update outcome to the text shown for it, and builds the download notice by putting the
 * setup's file name after the kNewerSetup text.
 */
#include "update/updatemessage.h"

#include "ui/message.h"

std::wstring UpdateOutcomeMessage(UpdateOutcome outcome) {
    switch (outcome) {
        case UpdateOutcome::kNewerSetup:
            return kSetupDownloadBegins;
        case UpdateOutcome::kHostNotFound:
            return kConnectionProblem;
        case UpdateOutcome::kInfoNotFound:
            return kUpdateInfoNotFound;
        case UpdateOutcome::kOSTooOld:
            return kUpgradeOS;
        case UpdateOutcome::kAlreadyLatest:
            return kAlreadyLatest;
    }
    // Reached only by a value outside the cases above.
    return kUpdateInfoNotFound;
}

std::wstring SetupNotice(const std::wstring& setupFileName) {
    return UpdateOutcomeMessage(UpdateOutcome::kNewerSetup) + setupFileName;
}
