// The update-info file: parse, temporary copy and the setup's download URL.
#pragma once

#include <string>
#include <vector>

// True when the text names a setup this system may install, at a URL under
// the maker's download prefix (update/downloadprefix.h) where one is set. The
// outputs are reset first (banners empty, rotation time 60, OS-too-old false).
bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld);

// Writes one byte per UTF-16 code unit of the text (its low byte) to a new
// temporary INI file; `path` is set as soon as the name is chosen, and the
// caller deletes that file whatever the result. False also when a write fails,
// and, before any name is chosen, when the text is empty or more than the INI
// reader can safely hold (platform/initext.h).
bool WriteTempIniFile(const std::wstring& text, std::wstring& path);

// The bytes of that file: the low byte of each UTF-16 code unit of the text, so
// a character beyond U+FFFF gives the low bytes of its two surrogates.
std::string TempIniBytes(const std::wstring& text);

// Whether a URL may go to the browser: its scheme is http or https, in any case.
bool IsWebURL(const std::wstring& url);

// The URL as it goes to the browser: every character outside the set a URL may
// hold is percent-encoded (UTF-8 bytes, upper-case hex digits), so that no
// space or quote from the network can end the argument it travels in. A "%"
// that starts an escape stays; any other becomes "%25". A valid URL is
// returned unchanged.
std::wstring EncodeURLForBrowser(const std::wstring& url);

// The update-info URL up to and including its last '/', then the trimmed file name.
std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile);
