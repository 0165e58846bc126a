/*
 * Turns the recorded traces of the web-service exchange, the update-info fetch and the INI parse
 * into named facts, one CheckStep for each. Facts are added in the order the work happened, and a
 * function returns where its exchange stopped, so a missing fact tells how far things came.
 * Warnings go to report.warnings beside the steps, and an exchange that failed later on can still
 * have raised one. Nothing is sent or fetched here: the functions read finished results and work
 * out again a few values, such as the version number, to show them beside the text.
 */
#include "check/steps.h"

#include <optional>

#include <wx/uri.h>

#include "check/readings.h"
#include "check/reasons.h"
#include "check/warnings.h"
#include "check/words.h"
#include "update/downloadprefix.h"
#include "update/product.h"
#include "update/versionnumber.h"

namespace {

// Begins with a blank, so that it can follow a time directly: "0.012 s (budget 5 s)" for a budget
// of 5.
std::wstring Within(std::chrono::seconds budget) { return L" (budget " + std::to_wstring(budget.count()) + L" s)"; }

// The web service's exchange, as far as it came.
void AddServiceFacts(CheckStep& step, const CZQWS& service, const UpdateLocationQuery& query) {
    const ZQWSTrace& trace = query.call.exchange.trace;
    const ZQWSExchangeOutcome outcome = query.call.exchange.outcome;
    step.Add("host", BytesAsText(service.Host()) + L", port " + std::to_wstring(service.Port()));
    step.Add("request", L"POST " + BytesAsText(service.Path()) + L" HTTP/1.1, web method WSZQF for " +
                            BytesAsText(g_productId) + L", " + Count(trace.requestBytes, L"bytes"));
    if (outcome == ZQWSExchangeOutcome::kHostNotFound) {
        step.Add("connected", L"no: the name does not resolve");
        return;
    }
    // Every outcome but the two named here counts as connected, those of later failures included.
    // A new outcome for a failure before the connection stands has to be added to this test, or
    // the fact would read "to" where it must read "no,".
    const bool connected =
        outcome != ZQWSExchangeOutcome::kConnectFailed && outcome != ZQWSExchangeOutcome::kConnectTimedOut;
    step.Add("connected", (connected ? L"to " : L"no, ") + BytesAsText(trace.peer) + L" after " +
                              Seconds(trace.connectTime) + Within(kZQWSBudgets.connectTimeout));
    // With no connection, or a request not fully written, there is no reply to tell of.
    if (!connected || outcome == ZQWSExchangeOutcome::kWriteFailed) return;
    step.Add("status_line", trace.statusLine.empty() ? std::wstring(L"(none)") : Quoted(BytesAsText(trace.statusLine)));
    step.Add("head", Count(trace.headBytes, L"bytes") + L" in " + Seconds(trace.headTime) + L" (each byte within " +
                         std::to_wstring(kZQWSBudgets.headByteWait.count()) + L" s, at most " +
                         Count(kZQWSBudgets.maxHeadBytes, L"bytes") + L")");
    // These outcomes stop inside the head. Its size and time are added before the return, as they
    // show how far it came and which limit it met.
    if (outcome == ZQWSExchangeOutcome::kHeadTimedOut || outcome == ZQWSExchangeOutcome::kHeadTooLong ||
        outcome == ZQWSExchangeOutcome::kHeadEnded)
        return;
    if (outcome == ZQWSExchangeOutcome::kNoLength) {
        step.Add("content_length", L"none the program can use");
        return;
    }
    // The length's value is read only past the kNoLength return, where there was none to use.
    step.Add("content_length", std::to_wstring(trace.length.value) + L" (at most " +
                                   std::to_wstring(kZQWSBudgets.maxDeclaredBodyBytes) + L")");
    step.Add("body",
             Count(trace.bodyBytes, L"bytes") + L" in " + Seconds(trace.bodyTime) + Within(kZQWSBudgets.bodyTime));
    // The body fact above also stands for a body that broke off; the result is read only from a
    // whole reply.
    if (outcome != ZQWSExchangeOutcome::kReplied) return;
    // An absent element and an empty one are told apart: with a result present and an empty reply,
    // the fact is a pair of quotes with nothing between.
    step.Add("result", query.call.result ? Quoted(query.reply) : std::wstring(L"(no <WSZQFResult> element)"));
    if (!query.call.result) return;
    // The status comes from reading the reply again, but the URL below is the one the query
    // settled on, so the report shows what the fetch is given.
    const LocationReply fields = ReadLocationReply(query.reply);
    step.Add("status", Quoted(fields.status) + (fields.statusOK ? L" (OK)" : L" (not OK)"));
    step.Add("update_info_url", query.url.empty() ? std::wstring(L"(none)") : query.url);
}

// Completes NearCapWarning's sentence after "a little more, and", hence no capital and no full
// stop.
const wchar_t kToldOfConnectionProblem[] = L"customers are told of a connection problem";

void AddServiceWarnings(CheckReport& report, const ZQWSTrace& trace) {
    // The value counts only when the length was usable. Otherwise 0 stands in, which lies below
    // NearCapWarning's band and so raises nothing.
    const size_t declared =
        trace.length.outcome == ZQWSLengthOutcome::kUsable ? static_cast<size_t>(trace.length.value) : 0;
    // Taken by value because the elements of a braced list are const: the copy can be moved from,
    // the element cannot.
    for (std::optional<CheckWarning> warning :
         {NearCapWarning("service-head-near-cap", std::nullopt, trace.headBytes, kZQWSBudgets.maxHeadBytes,
                         L"The web service's reply has a head of " + Count(trace.headBytes, L"bytes"),
                         kToldOfConnectionProblem),
          NearCapWarning("service-body-near-cap", std::nullopt, declared, kZQWSBudgets.maxDeclaredBodyBytes,
                         L"The web service's reply declares " + Count(declared, L"bytes"), kToldOfConnectionProblem)})
        if (warning) report.warnings.push_back(std::move(*warning));
}

}  // namespace

void ReportServiceStep(CheckReport& report, const CZQWS& service, const UpdateLocationQuery& query) {
    CheckStep step{"web-service", {}};
    AddServiceFacts(step, service, query);
    report.steps.push_back(std::move(step));
    // Runs whatever the outcome was, so a head near its cap is warned of even if the body then
    // failed.
    AddServiceWarnings(report, query.call.exchange.trace);
}

namespace {

// Tells why reading stopped from the outcome of the last read. If that read succeeded, the program
// itself stopped: at the declared length if there was one, else at its own cap. kFailed leaves the
// switch for the last return.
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

// The update-info fetch, as far as it came.
void AddFetchFacts(CheckReport& report, CheckStep& step, const std::wstring& url, const UpdateInfoFetch& fetch) {
    const HttpGetTrace& trace = fetch.trace;
    step.Add("url", url);
    step.Add("request", L"GET " + BytesAsText(fetch.target) + L" HTTP/1.0 to " +
                            (fetch.host.empty() ? std::wstring(L"(no host)") : BytesAsText(fetch.host)) +
                            L", port 80 (the program asks over plain HTTP on port 80, whatever the URL says)");
    // An unresolved name is told by the fetch's outcome; the other connection failures are told by
    // the trace.
    if (fetch.outcome == HttpGetOutcome::kHostNotFound) {
        step.Add("connected", L"no: the name does not resolve");
        return;
    }
    const bool connected =
        trace.failure != HttpGetFailure::kConnectFailed && trace.failure != HttpGetFailure::kConnectTimedOut;
    step.Add("connected", (connected ? L"to " : L"no, ") + BytesAsText(trace.peer) + L" after " +
                              Seconds(trace.connectTime) + Within(kUpdateInfoBudgets.connectTimeout));
    if (!connected || trace.failure == HttpGetFailure::kWriteFailed) return;
    step.Add("status_line", trace.statusLine.empty() ? std::wstring(L"(none)") : Quoted(BytesAsText(trace.statusLine)));
    // Left out when no byte of a head came, though the status line above is then still given as
    // "(none)".
    if (trace.headBytes) step.Add("head", Count(trace.headBytes, L"bytes") + L" in " + Seconds(trace.headTime));
    // Stands before the return for failures, so that a fetch that failed after its head still gets
    // the warning.
    if (std::optional<CheckWarning> warning =
            NearCapWarning("update-head-near-cap", std::nullopt, trace.headBytes, kUpdateInfoBudgets.maxHeadBytes,
                           L"The update server's reply has a head of " + Count(trace.headBytes, L"bytes"),
                           L"customers are told \"Update info file not found!\""))
        report.warnings.push_back(std::move(*warning));
    // For these failures the account ends here, with the longest wait set against the head's limit
    // for each wait. A run that ended early goes on to the body's facts, since part of a body may
    // have come.
    if (fetch.outcome == HttpGetOutcome::kFailed && trace.failure != HttpGetFailure::kRunEnded) {
        step.Add("longest_wait", Seconds(trace.longestWait) + L" (each wait within " +
                                     std::to_wstring(kUpdateInfoBudgets.headWaitEach.count()) + L" s)");
        return;
    }
    step.Add("content_length", trace.contentLength ? std::to_wstring(*trace.contentLength) + L" (at most " +
                                                         std::to_wstring(kUpdateInfoBudgets.maxBodyBytes) + L")"
                                                   : std::wstring(L"none: the body ends where the server closes"));
    if (trace.failure == HttpGetFailure::kBodyAnnouncedTooLong) return;
    step.Add("body",
             Count(trace.bodyBytes, L"bytes") + L" in " + Seconds(trace.bodyTime) + L", ended " + BodyEnd(trace));
    // The same fact name as in the failure branch, but measured against the body's limit; the
    // return there keeps a step from holding both.
    step.Add("longest_wait", Seconds(trace.longestWait) + L" (each wait within " +
                                 std::to_wstring(kUpdateInfoBudgets.bodyWaitEach.count()) + L" s)");
    step.Add("decoding", DescribeDecoding(fetch.decoding, fetch.text.size()));
}

void AddUrlWarnings(CheckReport& report, const std::wstring& url) {
    const wxURI uri(url);
    if (uri.HasPort() && uri.GetPort() != L"80")
        report.warnings.push_back({"update-url-port-ignored", std::nullopt,
                                   L"The update-info URL names port " + uri.GetPort().ToStdWstring() +
                                       L", but the program fetches the file from port 80: customers get whatever "
                                       L"port 80 serves."});
}

}  // namespace

std::wstring DescribeDecoding(UpdateInfoDecoding decoding, size_t characters) {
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

void ReportFetchStep(CheckReport& report, const std::wstring& url, const UpdateInfoFetch& fetch) {
    CheckStep step{"update-info-fetch", {}};
    AddFetchFacts(report, step, url, fetch);
    report.steps.push_back(std::move(step));
    // Depends on the URL alone, so it runs even when the fetch failed.
    AddUrlWarnings(report, url);
}

namespace {

std::wstring MinimumFact(const UpdateInfoReading& reading) {
    if (reading.values.minimumOS.empty()) return L"(none): every system may install the setup";
    std::wstring fact = Quoted(reading.values.minimumOS);
    // With these outcomes the parse never came to the minimum, so reading.minimum and
    // reading.system are not consulted.
    if (reading.outcome == UpdateInfoOutcome::kNoUpdateFile || reading.outcome == UpdateInfoOutcome::kNoVersion)
        return fact + L" (not tested: the parse ended before)";
    fact += L" -> " + DescribeMinimum(reading.minimum) + L"; ";
    // Must come before the lines below, which dereference reading.system.
    if (!reading.system) return fact + L"the system's version cannot be read, which meets no minimum";
    const bool met = SystemMeetsMinimum(*reading.system, reading.minimum);
    return fact + L"the system, " + DescribeSystem(*reading.system) + (met ? L", meets it" : L", does not meet it");
}

}  // namespace

void ReportParseStep(CheckReport& report, const UpdateInfoReading& reading) {
    // This step is put in the report first and filled through the reference. Nothing may be added
    // to report.steps until the function ends, as growth could move the step away from under it.
    CheckStep& step = report.steps.emplace_back(CheckStep{"update-info-file", {}});
    // Without the copy the reader saw nothing, and empty values would wrongly look like keys the
    // file lacks.
    if (reading.copy != TempIniWrite::kWritten) {
        step.Add("read", L"no: the text was not given to the INI reader");
        return;
    }
    const UpdateInfoValues& values = reading.values;
    step.Add("update_file", values.updateFile.empty() ? std::wstring(L"(none)") : Quoted(values.updateFile));
    // The text and the number made of it stand side by side, so that a value read as another
    // number than its writer meant shows up.
    step.Add("version_number", values.version.empty() ? std::wstring(L"(none)")
                                                      : Quoted(values.version) + L" -> " +
                                                            VersionNumberText(ReadVersionNumber(values.version)));
    step.Add("minimum_os", MinimumFact(reading));
    if (!reading.setupUrl.empty()) step.Add("setup_url", reading.setupUrl);
    if (!reading.browserUrl.empty()) step.Add("browser_url", reading.browserUrl);
    // Needs a browser URL too, since without one there is nothing to place inside or outside the
    // prefix. Any outcome but kOutsideDownloadPrefix is then told as lying under it.
    if (!DownloadPrefix().empty() && !reading.browserUrl.empty())
        step.Add("download_prefix", DownloadPrefix() + (reading.outcome == UpdateInfoOutcome::kOutsideDownloadPrefix
                                                            ? L": the setup's URL lies outside it"
                                                            : L": the setup's URL lies under it"));
}
