/*
 * Puts the result values of an update check into words, each as a stable code with an English
 * sentence. LocationReason explains the query that asks the web service for the update-info file's
 * place, and DecisionReason explains what was decided from that file. Both switch over an outcome
 * and pass connection-level outcomes to ServiceExchangeReason or FetchReason, which read the trace
 * kept of the exchange. Limits and waits in the sentences are taken from the budgets and
 * constants, so the text follows when those change. The switches have no default, and the return
 * after each takes whatever breaks out of it or is not listed.
 */
#include "check/reasons.h"

#include "check/readings.h"
#include "check/words.h"
#include "platform/initext.h"
#include "update/downloadprefix.h"
#include "utilities/url.h"

namespace {

// Figures go through one signed type; callers convert byte counts with an explicit cast.
std::wstring Number(long long value) { return std::to_wstring(value); }

// Fills CheckReason in the order its members are declared, code before text, so this line depends
// on that order.
CheckReason Reason(const char* code, std::wstring text) { return {code, std::move(text)}; }

// An empty peer becomes "the host", so that a sentence reads "No connection to the host within 10
// s." and not with a gap where the address belongs.
std::wstring Peer(const std::string& peer) { return peer.empty() ? std::wstring(L"the host") : BytesAsText(peer); }

// Of the listed outcomes only kNoLength leaves the first switch without returning. The second
// switch then looks into trace.length for why the head gave no length to read by.
CheckReason ServiceExchangeReason(const ZQWSExchangeResult& exchange, const ZQWSBudgets& budgets) {
    const ZQWSTrace& trace = exchange.trace;
    switch (exchange.outcome) {
        case ZQWSExchangeOutcome::kHostNotFound:
            return Reason("service-host-not-found", L"The web service's host name does not resolve.");
        case ZQWSExchangeOutcome::kConnectFailed:
            return Reason("service-connect-failed",
                          L"The connection to " + Peer(trace.peer) + L" was refused or failed.");
        case ZQWSExchangeOutcome::kConnectTimedOut:
            return Reason("service-connect-timed-out", L"No connection to " + Peer(trace.peer) + L" within " +
                                                           Number(budgets.connectTimeout.count()) + L" s.");
        case ZQWSExchangeOutcome::kWriteFailed:
            return Reason("service-write-failed", L"The connection did not take the whole request at once.");
        // The wait is for one further byte, so a head that trickles in may take longer in all than
        // the seconds named. A connection closed by the server ends here too, as it also brings no
        // byte; headBytes shows how far the head had come.
        case ZQWSExchangeOutcome::kHeadTimedOut:
            return Reason("service-head-timed-out", L"No further byte of the reply's head came for more than " +
                                                        Number(budgets.headByteWait.count()) +
                                                        L" s (a closed connection sends none), after " +
                                                        Number(static_cast<long long>(trace.headBytes)) +
                                                        L" bytes; the head ends only at a line that is exactly CR LF.");
        // A server that ends its lines with LF alone can end up here or in the time-out above:
        // here if it sends on up to the limit, there if it falls silent before.
        case ZQWSExchangeOutcome::kHeadTooLong:
            return Reason("service-head-too-long",
                          L"The reply's head reached " + Number(static_cast<long long>(budgets.maxHeadBytes)) +
                              L" bytes, the most the program reads, without a line that is exactly CR LF (lines "
                              L"ended by LF alone do not end it).");
        // FetchReason uses the same code for its kRunEnded, so "run-ended" alone does not tell
        // which of the two exchanges was cut short; the sentence does.
        case ZQWSExchangeOutcome::kHeadEnded:
            return Reason("run-ended", L"The run was ended while the reply's head came in.");
        case ZQWSExchangeOutcome::kNoLength:
            break;
        // Unlike the head's wait, bodyTime covers the body as a whole. With 120 bytes received,
        // 500 declared and 10 s allowed, this reads "Only 120 of the 500 bytes the head declared
        // came within 10 s."
        case ZQWSExchangeOutcome::kBodyTimedOut:
            return Reason("service-body-timed-out", L"Only " + Number(static_cast<long long>(trace.bodyBytes)) +
                                                        L" of the " + Number(trace.length.value) +
                                                        L" bytes the head declared came within " +
                                                        Number(budgets.bodyTime.count()) + L" s.");
        case ZQWSExchangeOutcome::kReplied:
            return Reason("service-replied", L"The web service replied.");
    }
    // Common start of the two sentences that quote the number: a declared 0 gives
    // "Content-Length:" 0 is no positive number. The other cases do not use it.
    const std::wstring value = L"\"Content-Length:\" " + Number(trace.length.value);
    switch (trace.length.outcome) {
        case ZQWSLengthOutcome::kMissing:
            return Reason("service-no-length",
                          L"The reply's head has no \"Content-Length:\" field spelt exactly so (letter case "
                          L"counts; a chunked reply has none): the program reads no body without it.");
        case ZQWSLengthOutcome::kAtStart:
            return Reason("service-length-at-start",
                          L"\"Content-Length:\" stands at the very start of the reply, where its status line belongs.");
        case ZQWSLengthOutcome::kNotPositive:
            return Reason("service-length-not-positive", value + L" is no positive number: the program reads no body.");
        case ZQWSLengthOutcome::kTooLarge:
            return Reason("service-length-too-large", value + L" is more than the " +
                                                          Number(static_cast<long long>(budgets.maxDeclaredBodyBytes)) +
                                                          L" bytes the program reads.");
        // A usable length does not explain kNoLength, so this pairing gets the general sentence
        // below.
        case ZQWSLengthOutcome::kUsable:
            break;
    }
    // Carries the same code as kMissing; only the wording is more general.
    return Reason("service-no-length", L"The reply's head declares no usable length.");
}

// The line is kept as the bytes the server sent, so it is turned into wide text before it is
// quoted.
std::wstring StatusLine(const std::string& line) { return Quoted(BytesAsText(line)); }

// DecisionReason calls this for kNotFetched alone. Bodies over the limit are put into words there,
// under kBodyTooLong, where the source of the text is known as well.
CheckReason FetchReason(const UpdateInfoFetch& fetch) {
    const HttpGetTrace& trace = fetch.trace;
    const std::wstring waits = Number(kUpdateInfoBudgets.headWaitEach.count());
    switch (trace.failure) {
        case HttpGetFailure::kConnectFailed:
            return Reason("update-connect-failed", L"The connection to " + Peer(trace.peer) +
                                                       L" was refused or failed (the program "
                                                       L"fetches the file over HTTP on port 80).");
        case HttpGetFailure::kConnectTimedOut:
            return Reason("update-connect-timed-out", L"No connection to " + Peer(trace.peer) + L" within " +
                                                          Number(kUpdateInfoBudgets.connectTimeout.count()) + L" s.");
        // Not the same condition as the service's write failure: there a request taken only in
        // part already counts as failed, here the connection took nothing at all.
        case HttpGetFailure::kWriteFailed:
            return Reason("update-write-failed", L"The connection took none of the request.");
        case HttpGetFailure::kHeadClosed:
            return Reason("update-head-closed",
                          L"The server closed the connection before the end of the reply's head.");
        case HttpGetFailure::kHeadTimedOut:
            return Reason("update-head-timed-out", L"No more of the reply's head came within " + waits + L" s.");
        case HttpGetFailure::kHeadTooLong:
            return Reason("update-head-too-long", L"The reply's head reached " +
                                                      Number(static_cast<long long>(kUpdateInfoBudgets.maxHeadBytes)) +
                                                      L" bytes, the most the program reads, without its empty line.");
        case HttpGetFailure::kHeadFailed:
            return Reason("update-head-failed", L"The connection failed while the reply's head came in.");
        case HttpGetFailure::kNotHttp:
            return Reason("update-not-http",
                          L"The reply's first line " + StatusLine(trace.statusLine) + L" is no HTTP status line.");
        // A 3xx status is accepted, so a 302 does not end here. Its body is read like any other,
        // and if that is empty, EmptyBodyText explains it.
        case HttpGetFailure::kStatusNotSuccess:
            return Reason("update-status", L"The server answered " + StatusLine(trace.statusLine) +
                                               L": the program reads the file only after a status of 1xx, 2xx or "
                                               L"3xx.");
        case HttpGetFailure::kRunEnded:
            return Reason("run-ended", L"The run was ended while the file was fetched.");
        // None of these three has a sentence of its own here; if one arrives, the general one
        // below answers.
        case HttpGetFailure::kBodyAnnouncedTooLong:
        case HttpGetFailure::kBodySentTooLong:
        case HttpGetFailure::kNone:
            break;
    }
    return Reason("update-not-fetched", L"The file could not be fetched.");
}

// An empty body is often a redirection's, which the program does not follow, so the sentence says
// so when the status is a 3xx.
std::wstring EmptyBodyText(const UpdateInfoFetch& fetch) {
    const std::string& status = fetch.trace.statusLine;
    // Starting at the first blank keeps the digits of the protocol version out of the search. In
    // "HTTP/1.1 302 Found" the blank is at 8 and the 3 at 9, so the code's first digit is found.
    // Without a blank the search starts at npos and finds nothing, which counts as no redirection.
    const size_t code = status.find_first_of("123456789", status.find(' '));
    // The npos test has to come first, since it keeps the index inside the string.
    const bool redirection = code != std::string::npos && status[code] == '3';
    return L"The server answered " + StatusLine(status) + L" with an empty body" +
           (redirection ? std::wstring(L": the program follows no redirection, and reads the body of this reply.")
                        : std::wstring(L"."));
}

}  // namespace

// The reply is split into fields before the switch, so ReadLocationReply runs even when no reply
// came; only kStatusNotOK uses the result.
CheckReason LocationReason(const UpdateLocationQuery& query, const ZQWSBudgets& budgets) {
    const LocationReply fields = ReadLocationReply(query.reply);
    switch (query.outcome) {
        case UpdateLocationOutcome::kNoReply:
            return ServiceExchangeReason(query.call.exchange, budgets);
        case UpdateLocationOutcome::kNoResult: {
            const ZQWSExchangeResult& exchange = query.call.exchange;
            std::wstring text = L"The reply's body (status " + StatusLine(exchange.trace.statusLine) +
                                L") holds no <WSZQFResult> followed by </WSZQFResult>, spelt exactly so.";
            // The body ends at its first zero byte while bodyBytes counts all that came in, so a
            // shorter body gives that byte's offset. With 300 bytes received and a body of 120,
            // the zero byte is at offset 120, counted from 0, and a result element after it goes
            // unseen.
            if (exchange.body.size() < exchange.trace.bodyBytes)
                text += L" It holds a zero byte at offset " + Number(static_cast<long long>(exchange.body.size())) +
                        L", where the program stops reading it.";
            return Reason("service-no-result", text);
        }
        case UpdateLocationOutcome::kStatusNotOK:
            return Reason("service-status-not-ok", L"The reply " + Quoted(query.reply) + L" begins with the status " +
                                                       Quoted(fields.status) + L", not OK.");
        case UpdateLocationOutcome::kNoLocation:
            return Reason("service-no-location",
                          L"The reply " + Quoted(query.reply) + L" names no update-info file in its third field.");
        // The header leaves kFound out of this function's use; it still gets a true sentence,
        // under the code that kReplied has in ServiceExchangeReason.
        case UpdateLocationOutcome::kFound:
            break;
    }
    return Reason("service-replied", L"The web service named " + Quoted(query.url) + L".");
}

// The source changes the wording for an overlong and an empty text only. The kNotUtf8 case quotes
// fetch.trace.bodyBytes whatever the source, so a caller that read a file has to fill in that
// count too.
CheckReason DecisionReason(const UpdateDecision& decision, const UpdateInfoFetch& fetch, const std::wstring& installed,
                           InfoSource source) {
    const bool file = source == InfoSource::kFile;
    // Points into the decision, and is null when the decision carries no reading. The cases that
    // quote it test it first and fall back to empty text or a default minimum.
    const UpdateInfoReading* reading = decision.reading ? &*decision.reading : nullptr;
    const std::wstring offered = reading ? reading->values.version : std::wstring();
    switch (decision.reason) {
        case UpdateReason::kNewerVersion:
            return Reason("newer-version", L"VersionNumber " + DescribeVersion(offered) +
                                               L" is more than the installed version " + DescribeVersion(installed) +
                                               L".");
        // An offered "5.10" reads as 5.1 and so is not more than an installed "5.9", though a
        // person sees ten after nine. DescribeVersion shows the number read beside the text as
        // written, which makes such a result understandable.
        case UpdateReason::kNotNewer:
            return Reason("not-newer", L"VersionNumber " + DescribeVersion(offered) +
                                           L" is not more than the installed version " + DescribeVersion(installed) +
                                           L" (the versions are compared as decimal numbers).");
        // An empty host means the URL itself gave nothing to look up, as opposed to a name that
        // was looked up and not found.
        case UpdateReason::kHostNotFound:
            return Reason("update-host-not-found",
                          fetch.host.empty() ? std::wstring(L"The update-info URL names no host the program can ask.")
                                             : L"The update-info URL's host " + Quoted(BytesAsText(fetch.host)) +
                                                   L" does not resolve.");
        case UpdateReason::kNotFetched:
            return FetchReason(fetch);
        case UpdateReason::kBodyTooLong:
            // Only here is there an announced size to quote beside the limit. A body that proved
            // too long while it came in, or a file, gets the sentence below, which names the limit
            // alone.
            if (fetch.trace.failure == HttpGetFailure::kBodyAnnouncedTooLong)
                return Reason("update-body-too-long",
                              L"The server announced " + Number(fetch.trace.contentLength.value_or(0)) +
                                  L" bytes, more than the " + Number(static_cast<long long>(kUpdateInfoMaxBytes)) +
                                  L" the program accepts.");
            return Reason("update-body-too-long",
                          (file ? L"The file has more than the " : L"The server sent more than the ") +
                              Number(static_cast<long long>(kUpdateInfoMaxBytes)) + L" bytes the program accepts.");
        case UpdateReason::kNotUtf8:
            return Reason("update-body-not-utf8",
                          L"The file (" + Number(static_cast<long long>(fetch.trace.bodyBytes)) +
                              L" bytes) is not UTF-8, as the program decodes it: it reads nothing of it.");
        // A file has no status line to quote, so the explanation by status is for a server's reply
        // only.
        case UpdateReason::kEmptyText:
            return Reason("update-body-empty", file ? std::wstring(L"The file is empty.") : EmptyBodyText(fetch));
        // The reason value does not tell which limit was passed, so the sentence names both: the
        // items of the whole file, and the "/" in a single line.
        case UpdateReason::kBeyondReaderLimits:
            return Reason("beyond-reader-limits", L"The file holds more lines, entries and sections than the " +
                                                      Number(static_cast<long long>(platform::kIniMaxItems)) +
                                                      L" the program gives its INI reader, or a line with more than " +
                                                      Number(static_cast<long long>(platform::kIniMaxNesting)) +
                                                      L" \"/\".");
        case UpdateReason::kCopyNotWritten:
            return Reason("temporary-copy-failed",
                          L"The program could not write its temporary copy of the file in the temporary folder.");
        // A missing key and an empty value are one reason, so the sentence leaves open which it
        // was; kNoVersion does the same.
        case UpdateReason::kNoUpdateFile:
            return Reason("no-update-file", L"[SETUP] gives no \"Update file\", or gives it empty.");
        case UpdateReason::kNoVersion:
            return Reason("no-version-number", L"[SETUP] gives no \"VersionNumber\", or gives it empty.");
        case UpdateReason::kOSTooOld: {
            // Shows the minimum as written and as read, because the two can differ and the
            // comparison goes by the second.
            const std::wstring minimum = L"MinimumOS " + Quoted(reading ? reading->values.minimumOS : L"") +
                                         L" reads as " + DescribeMinimum(reading ? reading->minimum : OSMinimum{});
            // Has to come before the return below, which dereferences reading->system. Both
            // returns carry the code "os-too-old", so only the sentence tells an unreadable system
            // version from one that is too low.
            if (!reading || !reading->system)
                return Reason("os-too-old",
                              minimum + L"; the system's version cannot be read, which meets no minimum.");
            return Reason("os-too-old",
                          minimum + L"; the system, " + DescribeSystem(*reading->system) + L", does not meet it.");
        }
        case UpdateReason::kNotWebURL:
            return Reason("setup-not-web-url", L"The setup's URL " + Quoted(reading ? reading->setupUrl : L"") +
                                                   L" is no http or https URL; nothing else goes to the browser.");
        // Quotes browserUrl, where the case above quotes setupUrl: the prefix is held against the
        // form the browser would get.
        case UpdateReason::kOutsideDownloadPrefix:
            return Reason("setup-outside-download-prefix",
                          L"The setup's URL " + Quoted(reading ? reading->browserUrl : L"") +
                              L" (as the browser would get it) lies outside " + Quoted(DownloadPrefix()) +
                              L", where this build takes setups from.");
    }
    // Every case above returns, so this is reached only by a reason value the switch does not
    // list.
    return Reason("unknown", L"");
}
