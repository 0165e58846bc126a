/*
 * Turns the text of an update-info file into a verdict and, when that is good, a URL for the
 * browser. ReadUpdateInfo makes its checks in a fixed order and returns at the first that fails,
 * so the fields that later steps fill stay empty. ParseUpdateInfo runs it against the running
 * system and spreads the result over plain output parameters.
 */
#include "update/updateinfo.h"

#include <utility>

#include "update/downloadprefix.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/url.h"

namespace {

constexpr int kDefaultRotationTime = 60;

}  // namespace

std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile) {
    CStdStr<wchar_t> fileName(updateFile);
    fileName.Trim();
    const size_t slash = updateInfoUrl.rfind(L'/');
    // The slash stays in the folder: "a/b/info.ini" with " s.exe " gives "a/b/s.exe". Without a
    // slash the bare file name is left.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : updateInfoUrl.substr(0, slash + 1);
    return folder + fileName;
}

UpdateInfoReading ReadUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl,
                                 const std::optional<SystemVersion>& assumedSystem) {
    // The copy is gone again before any verdict.
    TempIniRead read = ReadThroughTempIniCopy(text, kDefaultRotationTime);
    // The outcome starts as kNoCopy, so the return below needs no assignment; each later return
    // sets its own.
    UpdateInfoReading reading{UpdateInfoOutcome::kNoCopy, read.copy, std::move(read.values)};
    if (reading.copy != TempIniWrite::kWritten) return reading;
    const UpdateInfoValues& values = reading.values;

    if (values.updateFile.empty()) {
        reading.outcome = UpdateInfoOutcome::kNoUpdateFile;
        return reading;
    }
    if (values.version.empty()) {
        reading.outcome = UpdateInfoOutcome::kNoVersion;
        return reading;
    }
    if (!values.minimumOS.empty()) {
        reading.minimum = ParseOSMinimum(values.minimumOS);
        reading.system = assumedSystem ? assumedSystem : RunningSystemVersion();
        // A system version that could not be read counts as too old. That test must come first,
        // since the comparison dereferences the optional.
        if (!reading.system || !SystemMeetsMinimum(*reading.system, reading.minimum)) {
            reading.outcome = UpdateInfoOutcome::kOSTooOld;
            return reading;
        }
    }
    reading.setupUrl = MakeDownloadURL(updateInfoUrl, values.updateFile);
    // Only web addresses go on to the browser, and where the maker has pinned
    // where its setups come from, only one under that prefix, judged as the
    // browser will get it; anything else is no usable file.
    if (!IsWebURL(reading.setupUrl)) {
        reading.outcome = UpdateInfoOutcome::kNotWebURL;
        return reading;
    }
    reading.browserUrl = EncodeURLForBrowser(reading.setupUrl);
    reading.outcome = IsUnderDownloadPrefix(reading.browserUrl, DownloadPrefix())
                          ? UpdateInfoOutcome::kUsable
                          : UpdateInfoOutcome::kOutsideDownloadPrefix;
    return reading;
}

bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld) {
    osTooOld = false;
    banners.clear();
    rotationTime = kDefaultRotationTime;

    UpdateInfoReading reading = ReadUpdateInfo(text, updateInfoUrl);
    if (reading.copy != TempIniWrite::kWritten) return false;
    // From here the values go out even when the outcome is a refusal, so false can still come with
    // a version and banners.
    version = reading.values.version;
    rotationTime = reading.values.rotationTime;
    banners = std::move(reading.values.banners);
    osTooOld = reading.outcome == UpdateInfoOutcome::kOSTooOld;
    // On false, downloadUrl keeps whatever the caller had in it.
    if (reading.outcome != UpdateInfoOutcome::kUsable) return false;
    downloadUrl = std::move(reading.browserUrl);
    return true;
}
