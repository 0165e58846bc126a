#include "update/updatefetch.h"

#include <ctime>

#include <wx/strconv.h>
#include <wx/uri.h>


namespace {

// The toolkit's converter lets three kinds of byte sequence through that are
// not UTF-8: overlong three- and four-byte forms (E0 80..9F, F0 80..8F; "E0 80
// 80" is a hidden NUL), encoded surrogates (ED A0..BF) and code points above
// U+10FFFF (F4 90.., F5..). The last have no UTF-16 form either, which the
// temporary INI copy of the text is made from.
bool HasSequenceOutsideUtf8(const std::string& body) {
    for (size_t i = 0; i < body.size(); ++i) {
        const auto lead = static_cast<unsigned char>(body[i]);
        const auto next = i + 1 < body.size() ? static_cast<unsigned char>(body[i + 1]) : 0;
        if (lead >= 0xF5 || (lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90) ||
            (lead == 0xED && next >= 0xA0) || (lead == 0xF4 && next >= 0x90))
            return true;
    }
    return false;
}

}  // namespace

std::wstring MakeNoCacheURL(const std::wstring& url) {
    const long long now = static_cast<long long>(std::time(nullptr));
    return wxString::Format(L"%s?p=%lld", url, now).ToStdWstring();
}

std::wstring MakeRequestTarget(const std::wstring& path, const std::wstring& query) {
    return (path.empty() ? std::wstring(L"/") : path) + L"?" + query;
}

bool DecodeUpdateInfoBody(const std::string& body, std::wstring& text) {
    text.clear();
    if (body.size() > kUpdateInfoMaxBytes) return false;
    if (body.empty()) return true;
    if (HasSequenceOutsideUtf8(body)) return false;
    size_t length = 0;
    const wxWCharBuffer wide = wxConvUTF8.cMB2WC(body.data(), body.size(), &length);
    if (!wide.data()) return false;
    text.assign(wide.data(), length);
    return true;
}

HttpGetOutcome FetchUpdateInfo(const std::wstring& updateInfoUrl, std::wstring& text, unsigned timeoutSeconds) {
    text.clear();
    // The parts are used as the parser gives them, whether or not it liked the
    // URL; it hands them back escaped, so they are plain ASCII.
    const wxURI url(MakeNoCacheURL(updateInfoUrl));
    const std::string host = url.GetServer().ToStdString();
    const std::string target =
        wxString(MakeRequestTarget(url.GetPath().ToStdWstring(), url.GetQuery().ToStdWstring())).ToStdString();

    // The host alone: the scheme and any port in the URL are not used, so the
    // fetch is always plain HTTP on port 80.
    HttpGetReply reply;
    const HttpGetOutcome outcome = HttpGet(host, target, "Content-type: text/html; charset=utf-8\r\n",
                                           timeoutSeconds, kUpdateInfoMaxBytes, reply);
    if (outcome == HttpGetOutcome::kReplied && !reply.bodyTooLong) DecodeUpdateInfoBody(reply.body, text);
    return outcome;
}
