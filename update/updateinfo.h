// The update-info file: what it names (the setup, its version, the oldest
// system it supports) and the setup's download URL. Its temporary INI copy is
// tempinicopy.h's; the URL's spelling for the browser is utilities/url.h's.
#pragma once

#include <string>
#include <vector>

// True when the text names a setup this system may install, at a URL under
// the maker's download prefix (update/downloadprefix.h) where one is set. The
// outputs are reset first (banners empty, rotation time 60, OS-too-old false).
bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld);

// The update-info URL up to and including its last '/', then the trimmed file name.
std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile);
