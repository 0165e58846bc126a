// URLs as the program hands them on: which may go to the browser, and how they
// are spelt so that nothing from the network can break out of the argument
// they travel in.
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
