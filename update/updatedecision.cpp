/*
 * Turns a fetch result and the installed version into one verdict with its reason. DecideUpdate
 * tests the host, then the parse, then the versions, and the first failure settles the answer.
 * Parse failures other than an old system share the outcome kInfoNotFound, so the two helpers go
 * back to the reading and the fetch to tell them apart.
 */
#include "update/updatedecision.h"

#include <utility>

#include "update/versionnumber.h"

namespace {

// Why a fetch left no text to read.
UpdateReason NoTextReason(const UpdateInfoFetch& fetch) {
    switch (fetch.outcome) {
        case HttpGetOutcome::kBodyTooLong:
            return UpdateReason::kBodyTooLong;
        case HttpGetOutcome::kReplied:
            // A reply that broke off before its first whole character also counts as empty text.
            return fetch.decoding == UpdateInfoDecoding::kNotUtf8 ? UpdateReason::kNotUtf8 : UpdateReason::kEmptyText;
        case HttpGetOutcome::kHostNotFound:
        case HttpGetOutcome::kFailed:
            break;
    }
    return UpdateReason::kNotFetched;
}

UpdateReason InfoReason(const UpdateInfoReading& reading, const UpdateInfoFetch& fetch) {
    switch (reading.outcome) {
        case UpdateInfoOutcome::kNoCopy:
            // An empty text says nothing of its cause, which only the fetch knows.
            if (reading.copy == TempIniWrite::kEmptyText) return NoTextReason(fetch);
            return reading.copy == TempIniWrite::kBeyondReaderLimits ? UpdateReason::kBeyondReaderLimits
                                                                     : UpdateReason::kCopyNotWritten;
        case UpdateInfoOutcome::kNoUpdateFile:
            return UpdateReason::kNoUpdateFile;
        case UpdateInfoOutcome::kNoVersion:
            return UpdateReason::kNoVersion;
        case UpdateInfoOutcome::kOSTooOld:
            return UpdateReason::kOSTooOld;
        case UpdateInfoOutcome::kNotWebURL:
            return UpdateReason::kNotWebURL;
        case UpdateInfoOutcome::kOutsideDownloadPrefix:
            return UpdateReason::kOutsideDownloadPrefix;
        case UpdateInfoOutcome::kUsable:
            break;
    }
    // Not reached from DecideUpdate, which asks for a reason only when the reading is not usable.
    return UpdateReason::kNewerVersion;
}

}  // namespace

UpdateDecision DecideUpdate(const std::wstring& installedVersion, const std::wstring& updateInfoUrl,
                            const UpdateInfoFetch& fetch, const std::optional<SystemVersion>& assumedSystem) {
    if (fetch.outcome == HttpGetOutcome::kHostNotFound)
        return {UpdateOutcome::kHostNotFound, {}, UpdateReason::kHostNotFound, std::nullopt};

    // A fetch that failed in another way still comes through here, with an empty text.
    UpdateInfoReading reading = ReadUpdateInfo(fetch.text, updateInfoUrl, assumedSystem);
    if (reading.outcome != UpdateInfoOutcome::kUsable) {
        const UpdateOutcome outcome =
            reading.outcome == UpdateInfoOutcome::kOSTooOld ? UpdateOutcome::kOSTooOld : UpdateOutcome::kInfoNotFound;
        // Braced initializers run left to right, so InfoReason reads the reading before it is
        // moved away.
        return {outcome, {}, InfoReason(reading, fetch), std::move(reading)};
    }
    // Equal versions end here too: "5.1" offered against "5.1" is not newer.
    if (!IsNewerVersion(installedVersion, reading.values.version))
        return {UpdateOutcome::kAlreadyLatest, {}, UpdateReason::kNotNewer, std::move(reading)};
    // Copied, not moved, so that the reading handed back keeps its own browserUrl.
    std::wstring setupUrl = reading.browserUrl;
    return {UpdateOutcome::kNewerSetup, std::move(setupUrl), UpdateReason::kNewerVersion, std::move(reading)};
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    // A NaN on either side makes the comparison false, as it should.
    return ReadVersionNumber(offered) > ReadVersionNumber(installed);
}
