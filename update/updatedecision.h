// The update check's decision, as a value: what the fetched update-info file
// means for the installed version, and why. No toolkit window, no box and no
// browser here; updatecheck.h tells the user.
#pragma once

#include <optional>
#include <string>

#include "update/updatefetch.h"
#include "update/updateinfo.h"
#include "utilities/osversion.h"

enum class UpdateOutcome {
    kNewerSetup,     // a newer setup is offered and this system may install it
    kHostNotFound,   // the update-info URL's host does not resolve
    kInfoNotFound,   // no usable update-info text, or it lacks a required value
    kOSTooOld,       // the setup's minimum operating system is not met
    kAlreadyLatest,  // the offered version is not newer than the installed one
};

// Why the decision came out as it did. The user hears only the outcome; the
// reason is for whoever must find out why.
enum class UpdateReason {
    kNewerVersion,            // kNewerSetup
    kHostNotFound,            // kHostNotFound
    kNotFetched,              // the GET failed (the fetch's trace says how)
    kBodyTooLong,             // more than kUpdateInfoMaxBytes announced or sent
    kNotUtf8,                 // a body that is not UTF-8
    kEmptyText,               // a reply with an empty body
    kBeyondReaderLimits,      // more lines or nesting than the INI reader may be given
    kCopyNotWritten,          // the temporary INI copy could not be written
    kNoUpdateFile,            // no "Update file" value
    kNoVersion,               // no "VersionNumber" value
    kOSTooOld,                // kOSTooOld
    kNotWebURL,               // the setup's URL is no http or https URL
    kOutsideDownloadPrefix,   // the setup's URL lies outside the maker's download prefix
    kNotNewer,                // kAlreadyLatest
};

struct UpdateDecision {
    UpdateOutcome outcome;
    // With kNewerSetup, the setup's URL as it goes to the browser; else empty.
    std::wstring setupUrl;
    UpdateReason reason = UpdateReason::kNewerVersion;
    // What the parse read, once the host was found.
    std::optional<UpdateInfoReading> reading;
};

// Decides on what the fetch of `updateInfoUrl` brought: the host first, then
// the parse (its operating-system test before the versions), then the
// comparison. `assumedSystem` is the system a minimum is held against;
// nothing: the running one.
UpdateDecision DecideUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl,
                            const UpdateInfoFetch& fetch,
                            const std::optional<SystemVersion>& assumedSystem = std::nullopt);

// True when `offered`, read as a decimal number, is greater than `installed`.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);
