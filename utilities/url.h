// URLs as the program hands them on: which may go to the browser, how they
// are spelt so that nothing from the network can break out of the argument
// they travel in, and whether one lies under the maker's download prefix.
#pragma once

#include <string>

// Whether a URL may go to the browser: its scheme is http or https, in any case.
bool IsWebURL(const std::wstring& url);

// The URL as it goes to the browser: every character outside the set a URL may
// hold is percent-encoded (UTF-8 bytes, upper-case hex digits), so that no
// space or quote from the network can end the argument it travels in. A "%"
// that starts an escape stays; any other becomes "%25". A valid URL is
// returned unchanged.
std::wstring EncodeURLForBrowser(const std::wstring& url);

// Whether `url` (as it goes to the browser: EncodeURLForBrowser's spelling)
// lies under `prefix`, both read as a browser reads a web URL: the same scheme
// and host (letter case aside), the same port (a default port written out or
// not), no user information, and a path that starts with the prefix's path
// once its dot segments are resolved ("%2e" counting as ".", a backslash as a
// slash). A path holding an escaped slash or backslash ("%2F", "%5C") never
// lies under it: a server that decodes those before resolving dot segments
// could serve it from elsewhere. An empty prefix allows every URL.
bool IsUnderDownloadPrefix(const std::wstring& url, const std::wstring& prefix);
