#include "update/updatefetch.h"

#include <ctime>

#include <wx/string.h>
#include <wx/uri.h>

#include "utilities/text.h"

std::wstring MakeNoCacheURL(const std::wstring& url) {
    const long long now = static_cast<long long>(std::time(nullptr));
    return wxString::Format(L"%s?p=%lld", url, now).ToStdWstring();
}

std::wstring MakeRequestTarget(const std::wstring& path, const std::wstring& query) {
    return (path.empty() ? std::wstring(L"/") : path) + L"?" + query;
}

std::optional<std::wstring> DecodeUpdateInfoBody(const std::string& body, HttpBodyEnd end) {
    if (body.size() > kUpdateInfoMaxBytes) return std::nullopt;
    // The cut of a reply that broke off is the network's, not the file's, and
    // may fall inside a character; the same bytes at the end of a whole file
    // are a file that is not UTF-8.
    return end == HttpBodyEnd::kBrokeOff ? WideFromUtf8BrokenOff(body) : WideFromUtf8(body);
}

UpdateInfoFetch FetchUpdateInfo(const std::wstring& updateInfoUrl, const HttpGetBudgets& budgets) {
    // The parts are used as the parser gives them, whether or not it liked the
    // URL; it hands them back escaped, so they are plain ASCII.
    const wxURI url(MakeNoCacheURL(updateInfoUrl));
    const std::string host = LibcFromWide(url.GetServer().ToStdWstring());
    const std::string target =
        LibcFromWide(MakeRequestTarget(url.GetPath().ToStdWstring(), url.GetQuery().ToStdWstring()));

    // The host alone: the scheme and any port in the URL are not used, so the
    // fetch is always plain HTTP on port 80.
    HttpGetReply reply = HttpGet(host, target, "Content-type: text/html; charset=utf-8\r\n", budgets);
    UpdateInfoFetch fetch{reply.outcome, {}, UpdateInfoDecoding::kNoBody, host, target, std::move(reply.trace)};
    if (reply.outcome != HttpGetOutcome::kReplied) return fetch;
    UpdateInfoText decoded = DecodeUpdateInfo(reply.body, reply.end);
    fetch.text = std::move(decoded.text);
    fetch.decoding = decoded.decoding;
    return fetch;
}

UpdateInfoText DecodeUpdateInfo(const std::string& body, HttpBodyEnd end) {
    std::optional<std::wstring> text = DecodeUpdateInfoBody(body, end);
    if (!text) return {{}, UpdateInfoDecoding::kNotUtf8};
    return {std::move(*text), end == HttpBodyEnd::kBrokeOff ? UpdateInfoDecoding::kBrokenOff : UpdateInfoDecoding::kWhole};
}
