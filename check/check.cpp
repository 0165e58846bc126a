/*
 * Carries out an update check and records each stage in a CheckReport. RunCheck chooses between a
 * local file, a given URL and the whole path that starts with the web service. Once update
 * information has been read or fetched, or the attempt has failed in a way the program itself
 * would judge, Judge turns it into an outcome, message, reason and warnings. Steps are appended as
 * they happen, so the order of calls is the order of the report. A file that cannot be read gives
 * an error and no report, which CheckExitStatus tells apart from an unexpected outcome.
 */
#include "check/check.h"

#include <fstream>
#include <utility>

#include <wx/filefn.h>

#include "check/readings.h"
#include "check/reasons.h"
#include "check/steps.h"
#include "check/warnings.h"
#include "check/words.h"
#include "platform/files.h"
#include "ui/message.h"
#include "update/downloadprefix.h"
#include "update/installedversion.h"
#include "update/product.h"
#include "update/updatedecision.h"
#include "update/updatefetch.h"
#include "update/updatelocation.h"
#include "update/updatemessage.h"
#include "update/versionnumber.h"
#include "utilities/net/zqws.h"

namespace {

// Returns the version text to compare with and records where it came from: the option when given,
// which skips the probe altogether, else what the probe finds at the installed path.
std::wstring InstalledVersion(const CheckOptions& options, CheckReport& report) {
    // The reference points into report.steps, so finish with it before appending another step, in
    // case growth moves the element.
    CheckStep& step = report.steps.emplace_back(CheckStep{"installed-version", {}});
    if (options.installed) {
        step.Add("given", Quoted(*options.installed) + L" (--installed), read as " +
                              VersionNumberText(ReadVersionNumber(*options.installed)));
        return *options.installed;
    }
    const InstalledVersionProbe probe = ProbeInstalledVersion(g_installedExePath);
    step.Add("path", probe.path);
    if (!probe.found) {
        step.Add("version", L"\"0\": nothing is there, the product is not installed");
        return probe.version;
    }
    step.Add("file_version", probe.fileVersion.empty() ? std::wstring(L"(none)") : Quoted(probe.fileVersion));
    step.Add("version", Quoted(probe.version) + L", read as " + VersionNumberText(ReadVersionNumber(probe.version)));
    return probe.version;
}

// The decision on a fetch, and what the report says of it.
void Judge(CheckReport& report, const std::wstring& installed, const std::wstring& url, const UpdateInfoFetch& fetch,
           InfoSource source, const std::optional<SystemVersion>& system) {
    const UpdateDecision decision = DecideUpdate(installed, url, fetch, system);
    // Reported before the decision step is appended, so that the parsing comes first in the
    // report. There is no reading to report when the decision was reached without one.
    if (decision.reading) ReportParseStep(report, *decision.reading);
    report.outcome = CheckOutcomeOf(decision.outcome);
    // Only this outcome has a notice that names the setup file; the others take their fixed
    // message.
    report.message = decision.outcome == UpdateOutcome::kNewerSetup ? SetupNotice(g_setupFileName)
                                                                    : UpdateOutcomeMessage(decision.outcome);
    // Left unset for the other outcomes, so a browser address in the report goes with a newer
    // setup.
    if (decision.outcome == UpdateOutcome::kNewerSetup) report.browserUrl = decision.setupUrl;
    report.reason = DecisionReason(decision, fetch, installed, source);
    CheckStep& step = report.steps.emplace_back(CheckStep{"decision", {}});
    step.Add("installed", Quoted(installed) + L" -> " + VersionNumberText(ReadVersionNumber(installed)));
    if (system) step.Add("system", DescribeSystem(*system) + L" (--os)");
    step.Add("outcome", BytesAsText(CheckOutcomeName(report.outcome)));

    std::vector<CheckWarning> warnings = VersionWarnings(installed, VersionRole::kInstalled, std::nullopt);
    // With no text, as after a failed fetch or an oversized body, there is no content to warn
    // about; warnings on the installed version are still given.
    if (!fetch.text.empty())
        for (CheckWarning& warning :
             UpdateInfoWarnings(fetch.text, fetch.trace.bodyBytes, decision.reading ? &*decision.reading : nullptr))
            warnings.push_back(std::move(warning));
    for (CheckWarning& warning : warnings) report.warnings.push_back(std::move(warning));
}

// A file from disk, as the fetch would have brought it: the same cap, the same decoding.
struct FileRead {
    // Empty exactly when error is set. An oversized file still has a fetch, because that is a
    // result to be judged and not a failure to read.
    std::optional<UpdateInfoFetch> fetch;
    size_t bytes = 0;
    std::wstring error;
};

FileRead ReadUpdateInfoFile(const std::wstring& path) {
    // Tested ahead of the next check, which accepts folders too, so that a folder gets its own
    // message.
    if (wxDirExists(path)) return {std::nullopt, 0, L"cannot read \"" + path + L"\": it is a folder"};
    if (!platform::IsFileOrFolder(path.c_str()))
        return {std::nullopt, 0, L"cannot read \"" + path + L"\": there is no such file"};
    std::fstream stream;
    platform::OpenStream(stream, path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) return {std::nullopt, 0, L"cannot read \"" + path + L"\": it cannot be opened"};
    // One byte past the cap tells a file the program refuses.
    std::string bytes(kUpdateInfoMaxBytes + 1, '\0');
    stream.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the end and fail bits, which is normal here, so only bad
    // counts as an error; gcount then gives the true size.
    if (stream.bad()) return {std::nullopt, 0, L"cannot read \"" + path + L"\": reading it failed"};
    bytes.resize(static_cast<size_t>(stream.gcount()));

    // Starts out as a successful reply with no body; the code below changes it to fit what was
    // read.
    UpdateInfoFetch fetch{HttpGetOutcome::kReplied, {}, UpdateInfoDecoding::kNoBody};
    fetch.trace.bodyBytes = bytes.size();
    // The text stays empty and undecoded. The size reported is then the cap plus one, however
    // large the file is, since reading stopped there.
    if (bytes.size() > kUpdateInfoMaxBytes) {
        fetch.outcome = HttpGetOutcome::kBodyTooLong;
        fetch.trace.failure = HttpGetFailure::kBodySentTooLong;
        return {std::move(fetch), bytes.size(), {}};
    }
    UpdateInfoText text = DecodeUpdateInfo(bytes, HttpBodyEnd::kWhole);
    fetch.text = std::move(text.text);
    fetch.decoding = text.decoding;
    return {std::move(fetch), bytes.size(), {}};
}

// Where a file stands as published: the URL given, else its name in the
// pinned folder, else on a host of no one's.
std::wstring PublishedAt(const CheckOptions& options) {
    // A given URL is used as it stands. Otherwise the file's folder is dropped at the last slash
    // of either kind, so "C:\data\info.ini" becomes "info.ini", and the name is joined to the
    // prefix with no separator added.
    if (options.publishedAt) return *options.publishedAt;
    const std::wstring& file = *options.updateInfo;
    const size_t slash = file.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
    return (DownloadPrefix().empty() ? std::wstring(L"http://localhost/") : DownloadPrefix()) + name;
}

// Needs both updateInfo and installed to be set: the installed version is taken from the options
// and never probed here.
CheckRun CheckFile(const CheckOptions& options) {
    FileRead read = ReadUpdateInfoFile(*options.updateInfo);
    if (!read.fetch) return {std::nullopt, read.error};
    CheckReport report;
    const std::wstring url = PublishedAt(options);
    CheckStep& step = report.steps.emplace_back(CheckStep{"update-info-read", {}});
    step.Add("file", *options.updateInfo);
    step.Add("published_at", url + (options.publishedAt ? L"" : L" (--published-at names another place)"));
    step.Add("size", Count(read.bytes, L"bytes") + L" (at most " + std::to_wstring(kUpdateInfoMaxBytes) + L")");
    // A file over the cap was never decoded, so it has no decoding to describe.
    if (read.fetch->outcome == HttpGetOutcome::kReplied)
        step.Add("decoding", DescribeDecoding(read.fetch->decoding, read.fetch->text.size()));
    Judge(report, *options.installed, url, *read.fetch, InfoSource::kFile, options.system);
    return {std::move(report), {}};
}

// Takes the report by value so that steps recorded by the caller stay in front of the fetch step.
CheckRun CheckUrl(const CheckOptions& options, const std::wstring& installed, CheckReport report) {
    const std::wstring& url = *options.updateInfo;
    const UpdateInfoFetch fetch = FetchUpdateInfo(url);
    ReportFetchStep(report, url, fetch);
    Judge(report, installed, url, fetch, InfoSource::kServer, options.system);
    return {std::move(report), {}};
}

CheckRun CheckWholePath(const CheckOptions& options) {
    CheckReport report;
    CZQWS service;
    const UpdateLocationQuery query = QueryUpdateLocation(service);
    ReportServiceStep(report, service, query);
    // Without a location there is nothing to fetch or decide, so the report is completed here, and
    // the installed version is not looked up.
    if (query.outcome != UpdateLocationOutcome::kFound) {
        report.outcome = CheckOutcome::kConnectionProblem;
        report.message = kConnectionProblem;
        report.reason = LocationReason(query, kZQWSBudgets);
        return {std::move(report), {}};
    }
    const std::wstring installed = InstalledVersion(options, report);
    // CheckUrl reads the address from the options, so a copy carries the one the service gave,
    // while the other settings stay as they were.
    CheckOptions fetched = options;
    fetched.updateInfo = query.url;
    return CheckUrl(fetched, installed, std::move(report));
}

}  // namespace

// The order of the tests matters: updateInfoIsUrl has a meaning only once updateInfo is known to
// be set.
CheckRun RunCheck(const CheckOptions& options) {
    if (!options.updateInfo) return CheckWholePath(options);
    if (!options.updateInfoIsUrl) return CheckFile(options);
    CheckReport report;
    // Called for the step it adds to the report. The value is then read straight from the options,
    // so installed must be set when a URL is given.
    InstalledVersion(options, report);
    return CheckUrl(options, *options.installed, std::move(report));
}

// Gives 2 when the check could not be made, 1 when the outcome differs from the expected one, and
// 0 when it matches or nothing was expected. Without an expectation, even a connection problem
// gives 0.
int CheckExitStatus(const CheckOptions& options, const CheckRun& run) {
    if (!run.report) return 2;
    if (!options.expect) return 0;
    return run.report->outcome == *options.expect ? 0 : 1;
}
