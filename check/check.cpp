#include "check/check.h"

#include <fstream>
#include <utility>

#include <wx/filefn.h>
#include <wx/uri.h>

#include "check/readings.h"
#include "check/reasons.h"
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

std::wstring Within(std::chrono::seconds budget) { return L" (budget " + std::to_wstring(budget.count()) + L" s)"; }


// The web service's exchange, as far as it came.
void AddServiceStep(CheckReport& report, const CZQWS& service, const UpdateLocationQuery& query) {
    CheckStep& step = report.steps.emplace_back(CheckStep{"web-service", {}});
    const ZQWSTrace& trace = query.call.exchange.trace;
    const ZQWSExchangeOutcome outcome = query.call.exchange.outcome;
    step.Add("host", BytesAsText(service.Host()) + L", port " + std::to_wstring(service.Port()));
    step.Add("request", L"POST " + BytesAsText(service.Path()) + L" HTTP/1.1, web method WSZQF for " + BytesAsText(g_productId) +
                            L", " + Count(trace.requestBytes, L"bytes"));
    if (outcome == ZQWSExchangeOutcome::kHostNotFound) {
        step.Add("connected", L"no: the name does not resolve");
        return;
    }
    const bool connected = outcome != ZQWSExchangeOutcome::kConnectFailed &&
                           outcome != ZQWSExchangeOutcome::kConnectTimedOut;
    step.Add("connected", (connected ? L"to " : L"no, ") + BytesAsText(trace.peer) + L" after " +
                              Seconds(trace.connectTime) + Within(kZQWSBudgets.connectTimeout));
    if (!connected || outcome == ZQWSExchangeOutcome::kWriteFailed) return;
    step.Add("status_line", trace.statusLine.empty() ? std::wstring(L"(none)") : Quoted(BytesAsText(trace.statusLine)));
    step.Add("head", Count(trace.headBytes, L"bytes") + L" in " + Seconds(trace.headTime) + L" (each byte within " +
                         std::to_wstring(kZQWSBudgets.headByteWait.count()) + L" s, at most " +
                         Count(kZQWSBudgets.maxHeadBytes, L"bytes") + L")");
    if (outcome == ZQWSExchangeOutcome::kHeadTimedOut || outcome == ZQWSExchangeOutcome::kHeadTooLong ||
        outcome == ZQWSExchangeOutcome::kHeadEnded)
        return;
    if (outcome == ZQWSExchangeOutcome::kNoLength) {
        step.Add("content_length", L"none the program can use");
        return;
    }
    step.Add("content_length", std::to_wstring(trace.length.value) + L" (at most " +
                                   std::to_wstring(kZQWSBudgets.maxDeclaredBodyBytes) + L")");
    step.Add("body", Count(trace.bodyBytes, L"bytes") + L" in " + Seconds(trace.bodyTime) +
                         Within(kZQWSBudgets.bodyTime));
    if (outcome != ZQWSExchangeOutcome::kReplied) return;
    step.Add("result", query.call.result ? Quoted(query.reply) : std::wstring(L"(no <WSZQFResult> element)"));
    if (!query.call.result) return;
    const LocationReply fields = ReadLocationReply(query.reply);
    step.Add("status", Quoted(fields.status) + (fields.statusOK ? L" (OK)" : L" (not OK)"));
    step.Add("update_info_url", query.url.empty() ? std::wstring(L"(none)") : query.url);
}

const wchar_t kToldOfConnectionProblem[] = L"customers are told of a connection problem";

void ServiceWarnings(CheckReport& report, const ZQWSTrace& trace) {
    const size_t declared =
        trace.length.outcome == ZQWSLengthOutcome::kUsable ? static_cast<size_t>(trace.length.value) : 0;
    for (std::optional<CheckWarning> warning :
         {NearCapWarning("service-head-near-cap", std::nullopt, trace.headBytes, kZQWSBudgets.maxHeadBytes,
                         L"The web service's reply has a head of " + Count(trace.headBytes, L"bytes"),
                         kToldOfConnectionProblem),
          NearCapWarning("service-body-near-cap", std::nullopt, declared, kZQWSBudgets.maxDeclaredBodyBytes,
                         L"The web service's reply declares " + Count(declared, L"bytes"), kToldOfConnectionProblem)})
        if (warning) report.warnings.push_back(std::move(*warning));
}

std::wstring InstalledVersion(const CheckOptions& options, CheckReport& report) {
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

std::wstring BodyEnd(const HttpGetTrace& trace) {
    switch (trace.bodyStop) {
        case ReadSomeOutcome::kRead:
            return trace.contentLength ? L"at its declared length" : L"at the most the program reads";
        case ReadSomeOutcome::kClosed:
            return L"where the server closed the connection";
        case ReadSomeOutcome::kTimedOut:
            return L"where no more came within " + std::to_wstring(kUpdateInfoBudgets.bodyWaitEach.count()) + L" s";
        case ReadSomeOutcome::kFailed:
            break;
    }
    return L"where the connection failed";
}

std::wstring Decoding(UpdateInfoDecoding decoding, size_t characters) {
    switch (decoding) {
        case UpdateInfoDecoding::kWhole:
            return L"UTF-8, " + Count(characters, L"characters");
        case UpdateInfoDecoding::kBrokenOff:
            return L"UTF-8 up to its last whole character (the reply broke off), " + Count(characters, L"characters");
        case UpdateInfoDecoding::kNotUtf8:
            return L"not UTF-8: no text";
        case UpdateInfoDecoding::kNoBody:
            break;
    }
    return L"no body";
}

// The update-info fetch, as far as it came.
void AddFetchStep(CheckReport& report, const std::wstring& url, const UpdateInfoFetch& fetch) {
    CheckStep& step = report.steps.emplace_back(CheckStep{"update-info-fetch", {}});
    const HttpGetTrace& trace = fetch.trace;
    step.Add("url", url);
    step.Add("request", L"GET " + BytesAsText(fetch.target) + L" HTTP/1.0 to " +
                            (fetch.host.empty() ? std::wstring(L"(no host)") : BytesAsText(fetch.host)) +
                            L", port 80 (the program asks over plain HTTP on port 80, whatever the URL says)");
    if (fetch.outcome == HttpGetOutcome::kHostNotFound) {
        step.Add("connected", L"no: the name does not resolve");
        return;
    }
    const bool connected = trace.failure != HttpGetFailure::kConnectFailed &&
                           trace.failure != HttpGetFailure::kConnectTimedOut;
    step.Add("connected", (connected ? L"to " : L"no, ") + BytesAsText(trace.peer) + L" after " +
                              Seconds(trace.connectTime) + Within(kUpdateInfoBudgets.connectTimeout));
    if (!connected || trace.failure == HttpGetFailure::kWriteFailed) return;
    step.Add("status_line", trace.statusLine.empty() ? std::wstring(L"(none)") : Quoted(BytesAsText(trace.statusLine)));
    if (trace.headBytes) step.Add("head", Count(trace.headBytes, L"bytes") + L" in " + Seconds(trace.headTime));
    if (std::optional<CheckWarning> warning = NearCapWarning(
            "update-head-near-cap", std::nullopt, trace.headBytes, kUpdateInfoBudgets.maxHeadBytes,
            L"The update server's reply has a head of " + Count(trace.headBytes, L"bytes"),
            L"customers are told \"Update info file not found!\""))
        report.warnings.push_back(std::move(*warning));
    if (fetch.outcome == HttpGetOutcome::kFailed && trace.failure != HttpGetFailure::kRunEnded) {
        step.Add("longest_wait", Seconds(trace.longestWait) + L" (each wait within " +
                                     std::to_wstring(kUpdateInfoBudgets.headWaitEach.count()) + L" s)");
        return;
    }
    step.Add("content_length", trace.contentLength ? std::to_wstring(*trace.contentLength) + L" (at most " +
                                                         std::to_wstring(kUpdateInfoBudgets.maxBodyBytes) + L")"
                                                   : std::wstring(L"none: the body ends where the server closes"));
    if (trace.failure == HttpGetFailure::kBodyAnnouncedTooLong) return;
    step.Add("body", Count(trace.bodyBytes, L"bytes") + L" in " + Seconds(trace.bodyTime) + L", ended " +
                         BodyEnd(trace));
    step.Add("longest_wait", Seconds(trace.longestWait) + L" (each wait within " +
                                 std::to_wstring(kUpdateInfoBudgets.bodyWaitEach.count()) + L" s)");
    step.Add("decoding", Decoding(fetch.decoding, fetch.text.size()));
}

void UrlWarnings(CheckReport& report, const std::wstring& url) {
    const wxURI uri(url);
    if (uri.HasPort() && uri.GetPort() != L"80")
        report.warnings.push_back({"update-url-port-ignored", std::nullopt,
                                   L"The update-info URL names port " + uri.GetPort().ToStdWstring() +
                                       L", but the program fetches the file from port 80: customers get whatever "
                                       L"port 80 serves."});
}

std::wstring MinimumFact(const UpdateInfoReading& reading) {
    if (reading.values.minimumOS.empty()) return L"(none): every system may install the setup";
    std::wstring fact = Quoted(reading.values.minimumOS);
    if (reading.outcome == UpdateInfoOutcome::kNoUpdateFile || reading.outcome == UpdateInfoOutcome::kNoVersion)
        return fact + L" (not tested: the parse ended before)";
    fact += L" -> " + DescribeMinimum(reading.minimum) + L"; ";
    if (!reading.system) return fact + L"the system's version cannot be read, which meets no minimum";
    const bool met = SystemMeetsMinimum(*reading.system, reading.minimum);
    return fact + L"the system, " + DescribeSystem(*reading.system) + (met ? L", meets it" : L", does not meet it");
}

// What the parse read, and the number or URL it made of each value.
void AddParseStep(CheckReport& report, const UpdateInfoReading& reading) {
    CheckStep& step = report.steps.emplace_back(CheckStep{"update-info-file", {}});
    if (reading.copy != TempIniWrite::kWritten) {
        step.Add("read", L"no: the text was not given to the INI reader");
        return;
    }
    const UpdateInfoValues& values = reading.values;
    step.Add("update_file", values.updateFile.empty() ? std::wstring(L"(none)") : Quoted(values.updateFile));
    step.Add("version_number", values.version.empty()
                                   ? std::wstring(L"(none)")
                                   : Quoted(values.version) + L" -> " +
                                         VersionNumberText(ReadVersionNumber(values.version)));
    step.Add("minimum_os", MinimumFact(reading));
    if (!reading.setupUrl.empty()) step.Add("setup_url", reading.setupUrl);
    if (!reading.browserUrl.empty()) step.Add("browser_url", reading.browserUrl);
    if (!DownloadPrefix().empty() && !reading.browserUrl.empty())
        step.Add("download_prefix", DownloadPrefix() + (reading.outcome == UpdateInfoOutcome::kOutsideDownloadPrefix
                                                             ? L": the setup's URL lies outside it"
                                                             : L": the setup's URL lies under it"));
}

// The decision on a fetch, and what the report says of it.
void Judge(CheckReport& report, const std::wstring& installed, const std::wstring& url, const UpdateInfoFetch& fetch,
           InfoSource source, const std::optional<SystemVersion>& system) {
    const UpdateDecision decision = DecideUpdate(installed, url, fetch, system);
    if (decision.reading) AddParseStep(report, *decision.reading);
    report.outcome = CheckOutcomeOf(decision.outcome);
    report.message = decision.outcome == UpdateOutcome::kNewerSetup ? SetupNotice(g_setupFileName)
                                                                     : UpdateOutcomeMessage(decision.outcome);
    if (decision.outcome == UpdateOutcome::kNewerSetup) report.browserUrl = decision.setupUrl;
    report.reason = DecisionReason(decision, fetch, installed, source);
    CheckStep& step = report.steps.emplace_back(CheckStep{"decision", {}});
    step.Add("installed", Quoted(installed) + L" -> " + VersionNumberText(ReadVersionNumber(installed)));
    if (system) step.Add("system", DescribeSystem(*system) + L" (--os)");
    step.Add("outcome", BytesAsText(CheckOutcomeName(report.outcome)));

    std::vector<CheckWarning> warnings = VersionWarnings(installed, VersionRole::kInstalled, std::nullopt);
    if (!fetch.text.empty())
        for (CheckWarning& warning :
             UpdateInfoWarnings(fetch.text, fetch.trace.bodyBytes, decision.reading ? &*decision.reading : nullptr))
            warnings.push_back(std::move(warning));
    for (CheckWarning& warning : warnings) report.warnings.push_back(std::move(warning));
}

// A file from disk, as the fetch would have brought it: the same cap, the same decoding.
struct FileRead {
    std::optional<UpdateInfoFetch> fetch;
    size_t bytes = 0;
    std::wstring error;
};

FileRead ReadUpdateInfoFile(const std::wstring& path) {
    if (wxDirExists(path)) return {std::nullopt, 0, L"cannot read \"" + path + L"\": it is a folder"};
    if (!platform::IsFileOrFolder(path.c_str()))
        return {std::nullopt, 0, L"cannot read \"" + path + L"\": there is no such file"};
    std::fstream stream;
    platform::OpenStream(stream, path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) return {std::nullopt, 0, L"cannot read \"" + path + L"\": it cannot be opened"};
    // One byte past the cap tells a file the program refuses.
    std::string bytes(kUpdateInfoMaxBytes + 1, '\0');
    stream.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    if (stream.bad()) return {std::nullopt, 0, L"cannot read \"" + path + L"\": reading it failed"};
    bytes.resize(static_cast<size_t>(stream.gcount()));

    UpdateInfoFetch fetch{HttpGetOutcome::kReplied, {}, UpdateInfoDecoding::kNoBody};
    fetch.trace.bodyBytes = bytes.size();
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
    if (options.publishedAt) return *options.publishedAt;
    const std::wstring& file = *options.updateInfo;
    const size_t slash = file.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
    return (DownloadPrefix().empty() ? std::wstring(L"http://localhost/") : DownloadPrefix()) + name;
}

CheckRun CheckFile(const CheckOptions& options) {
    FileRead read = ReadUpdateInfoFile(*options.updateInfo);
    if (!read.fetch) return {std::nullopt, read.error};
    CheckReport report;
    const std::wstring url = PublishedAt(options);
    CheckStep& step = report.steps.emplace_back(CheckStep{"update-info-read", {}});
    step.Add("file", *options.updateInfo);
    step.Add("published_at", url + (options.publishedAt ? L"" : L" (--published-at names another place)"));
    step.Add("size", Count(read.bytes, L"bytes") + L" (at most " + std::to_wstring(kUpdateInfoMaxBytes) + L")");
    if (read.fetch->outcome == HttpGetOutcome::kReplied)
        step.Add("decoding", Decoding(read.fetch->decoding, read.fetch->text.size()));
    Judge(report, *options.installed, url, *read.fetch, InfoSource::kFile, options.system);
    return {std::move(report), {}};
}

CheckRun CheckUrl(const CheckOptions& options, const std::wstring& installed, CheckReport report) {
    const std::wstring& url = *options.updateInfo;
    const UpdateInfoFetch fetch = FetchUpdateInfo(url);
    AddFetchStep(report, url, fetch);
    UrlWarnings(report, url);
    Judge(report, installed, url, fetch, InfoSource::kServer, options.system);
    return {std::move(report), {}};
}

CheckRun CheckWholePath(const CheckOptions& options) {
    CheckReport report;
    CZQWS service;
    const UpdateLocationQuery query = QueryUpdateLocation(service);
    AddServiceStep(report, service, query);
    ServiceWarnings(report, query.call.exchange.trace);
    if (query.outcome != UpdateLocationOutcome::kFound) {
        report.outcome = CheckOutcome::kConnectionProblem;
        report.message = kConnectionProblem;
        report.reason = LocationReason(query, kZQWSBudgets);
        return {std::move(report), {}};
    }
    const std::wstring installed = InstalledVersion(options, report);
    CheckOptions fetched = options;
    fetched.updateInfo = query.url;
    return CheckUrl(fetched, installed, std::move(report));
}

}  // namespace

CheckRun RunCheck(const CheckOptions& options) {
    if (!options.updateInfo) return CheckWholePath(options);
    if (!options.updateInfoIsUrl) return CheckFile(options);
    CheckReport report;
    InstalledVersion(options, report);
    return CheckUrl(options, *options.installed, std::move(report));
}

int CheckExitStatus(const CheckOptions& options, const CheckRun& run) {
    if (!run.report) return 2;
    if (!options.expect) return 0;
    return run.report->outcome == *options.expect ? 0 : 1;
}
