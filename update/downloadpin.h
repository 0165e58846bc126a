// The maker's pin on where setups come from: a setup URL goes to the browser
// only when it lies under the download prefix compiled into the program.
#pragma once

#include <string>

// Whether `url` (as it goes to the browser: EncodeURLForBrowser's spelling)
// lies under `prefix`, both read as a browser reads a web URL: the same scheme
// and host (letter case aside), the same port (a default port written out or
// not), no user information, and a path that starts with the prefix's path
// once its dot segments are resolved ("%2e" counting as ".", a backslash as a
// slash). A path holding an escaped slash or backslash ("%2F", "%5C") never
// lies under it: a server that decodes those before resolving dot segments
// could serve it from elsewhere. An empty prefix allows every URL.
bool IsUnderDownloadPrefix(const std::wstring& url, const std::wstring& prefix);
