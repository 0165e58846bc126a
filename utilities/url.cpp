#include "utilities/url.h"

#include <algorithm>
#include <cwchar>

#include "base/encoding.h"

namespace {

// The unreserved and reserved characters of a URL (RFC 3986), which stand for themselves.
bool IsURLCharacter(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
    return c != L'\0' && std::wcschr(L"-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

}  // namespace

bool IsWebURL(const std::wstring& url) {
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos) return false;
    std::wstring scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), base::AsciiLower<wchar_t>);
    return scheme == L"http" || scheme == L"https";
}

std::wstring EncodeURLForBrowser(const std::wstring& url) {
    std::wstring encoded;
    encoded.reserve(url.size());
    for (size_t i = 0; i < url.size();) {
        const wchar_t c = url[i];
        if (IsURLCharacter(c) ||
            (c == L'%' && i + 2 < url.size() && base::IsHexDigit(url[i + 1]) && base::IsHexDigit(url[i + 2]))) {
            encoded += c;
            ++i;
        } else {
            // A surrogate pair is one character (where wide text is UTF-16),
            // and a surrogate without its partner is U+FFFD.
            base::AppendPercentEncoded(encoded, base::ReadUtf16(url.data(), url.size(), i));
        }
    }
    return encoded;
}
