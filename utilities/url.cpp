#include "utilities/url.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include "base/encoding.h"

namespace {

// The unreserved and reserved characters of a URL (RFC 3986), which stand for themselves.
bool IsURLCharacter(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
    return c != L'\0' && std::wcschr(L"-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

// A web URL's parts as a browser resolves them.
struct WebLocation {
    std::wstring scheme;  // lower case
    std::wstring host;    // lower case
    unsigned port;
    std::wstring path;    // dot segments resolved, segments joined by "/"
};

std::wstring AsciiLowered(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), base::AsciiLower<wchar_t>);
    return text;
}

// Browsers read a backslash in a web URL as a slash.
bool IsSlash(wchar_t c) { return c == L'/' || c == L'\\'; }

// 1 for a segment browsers take as ".", 2 for "..", 0 otherwise; "%2e" in
// either letter case counts as a dot.
int DotSegment(const std::wstring& segment) {
    const std::wstring lowered = AsciiLowered(segment);
    std::wstring plain;
    for (size_t i = 0; i < lowered.size(); ++i) {
        if (lowered.compare(i, 3, L"%2e") == 0) {
            plain += L'.';
            i += 2;
        } else {
            plain += lowered[i];
        }
    }
    return plain == L"." ? 1 : plain == L".." ? 2 : 0;
}

// The path with its dot segments resolved as browsers resolve them: ".." takes
// the segment before it away, and a dot segment at the end leaves the path
// ending in a slash.
std::wstring ResolvePath(const std::wstring& raw) {
    std::vector<std::wstring> segments;
    if (!raw.empty()) {
        for (size_t start = 1;;) {
            size_t end = start;
            while (end < raw.size() && !IsSlash(raw[end])) ++end;
            const std::wstring segment = raw.substr(start, end - start);
            const bool last = end == raw.size();
            switch (DotSegment(segment)) {
            case 2:
                if (!segments.empty()) segments.pop_back();
                if (last) segments.emplace_back();
                break;
            case 1:
                if (last) segments.emplace_back();
                break;
            default:
                segments.push_back(segment);
            }
            if (last) break;
            start = end + 1;
        }
    }
    if (segments.empty()) return L"/";
    std::wstring path;
    for (const std::wstring& segment : segments) path += L"/" + segment;
    return path;
}

// A slash or backslash written as an escape: browsers keep it in the segment,
// but a server that decodes it before resolving dot segments would leave the folder.
bool HasEscapedSlash(const std::wstring& path) {
    const std::wstring lowered = AsciiLowered(path);
    return lowered.find(L"%2f") != std::wstring::npos || lowered.find(L"%5c") != std::wstring::npos;
}

// An empty port is the scheme's default; leading zeros are allowed.
std::optional<unsigned> ReadPort(const std::wstring& digits, unsigned defaultPort) {
    if (digits.empty()) return defaultPort;
    const wchar_t* p = digits.data();
    const wchar_t* const end = p + digits.size();
    const long long value = base::ReadDecimalDigits(p, end);
    if (p != end || value > 65535) return std::nullopt;
    return static_cast<unsigned>(value);
}

// Nothing for a URL that is not plain printable ASCII, not http or https, has
// user information, no host or a port that is no port.
std::optional<WebLocation> ReadWebLocation(const std::wstring& url) {
    for (wchar_t c : url)
        if (c <= L' ' || c >= 0x7F) return std::nullopt;

    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos) return std::nullopt;
    WebLocation location;
    location.scheme = AsciiLowered(url.substr(0, colon));
    unsigned defaultPort;
    if (location.scheme == L"http") {
        defaultPort = 80;
    } else if (location.scheme == L"https") {
        defaultPort = 443;
    } else {
        return std::nullopt;
    }

    // However many slashes follow the scheme, the authority comes next.
    size_t start = colon + 1;
    while (start < url.size() && IsSlash(url[start])) ++start;
    const size_t authorityEnd = std::min(url.find_first_of(L"/\\?#", start), url.size());
    const std::wstring authority = url.substr(start, authorityEnd - start);
    if (authority.find(L'@') != std::wstring::npos) return std::nullopt;

    size_t hostEnd = authority.find(L':');
    if (!authority.empty() && authority[0] == L'[') {
        const size_t bracket = authority.find(L']');
        if (bracket == std::wstring::npos) return std::nullopt;
        hostEnd = bracket + 1;
        if (hostEnd < authority.size() && authority[hostEnd] != L':') return std::nullopt;
    }
    if (hostEnd == std::wstring::npos) hostEnd = authority.size();
    location.host = AsciiLowered(authority.substr(0, hostEnd));
    if (location.host.empty()) return std::nullopt;
    const std::optional<unsigned> port =
        ReadPort(hostEnd < authority.size() ? authority.substr(hostEnd + 1) : std::wstring(), defaultPort);
    if (!port) return std::nullopt;
    location.port = *port;

    const size_t pathEnd = std::min(url.find_first_of(L"?#", authorityEnd), url.size());
    const std::wstring rawPath = url.substr(authorityEnd, pathEnd - authorityEnd);
    if (HasEscapedSlash(rawPath)) return std::nullopt;
    location.path = ResolvePath(rawPath);
    return location;
}

}  // namespace

bool IsWebURL(const std::wstring& url) {
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos) return false;
    const std::wstring scheme = AsciiLowered(url.substr(0, colon));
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

bool IsUnderDownloadPrefix(const std::wstring& url, const std::wstring& prefix) {
    if (prefix.empty()) return true;
    const std::optional<WebLocation> pinned = ReadWebLocation(prefix);
    const std::optional<WebLocation> offered = ReadWebLocation(url);
    if (!pinned || !offered) return false;
    return offered->scheme == pinned->scheme && offered->host == pinned->host && offered->port == pinned->port &&
           offered->path.compare(0, pinned->path.size(), pinned->path) == 0;
}
