// The update-info file: what it names (the setup, its version, the oldest
// system it supports) and the setup's download URL. Its temporary INI copy is
// tempinicopy.h's; the URL's spelling for the browser is utilities/url.h's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "update/tempinicopy.h"
#include "utilities/osversion.h"

// True when the text names a setup this system may install, at a URL under
// the maker's download prefix (update/downloadprefix.h) where one is set. The
// outputs are reset first (banners empty, rotation time 60, OS-too-old false).
bool ParseUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl, std::wstring& version,
                     std::wstring& downloadUrl, int& rotationTime, std::vector<std::wstring>& banners,
                     bool& osTooOld);

// The update-info URL up to and including its last '/', then the trimmed file name.
std::wstring MakeDownloadURL(const std::wstring& updateInfoUrl, const std::wstring& updateFile);

enum class UpdateInfoOutcome {
    kUsable,                  // a setup this system may install, at a URL that may go to the browser
    kNoCopy,                  // the temporary copy was not written (UpdateInfoReading::copy says why)
    kNoUpdateFile,            // "Update file" missing or empty
    kNoVersion,               // "VersionNumber" missing or empty
    kOSTooOld,                // "MinimumOS" not met
    kNotWebURL,               // the setup's URL is no http or https URL
    kOutsideDownloadPrefix,   // the setup's URL lies outside the maker's download prefix
};

// What the parse read, and what it made of it, as far as it came.
struct UpdateInfoReading {
    UpdateInfoOutcome outcome;
    TempIniWrite copy;
    UpdateInfoValues values;  // as the INI reader read them, once the copy was written
    // With a "MinimumOS": the minimum as read, and the system it was held
    // against (nothing: the system's version could not be read, which meets no minimum).
    OSMinimum minimum{};
    std::optional<SystemVersion> system{};
    std::wstring setupUrl{};    // MakeDownloadURL's, once both values were there
    std::wstring browserUrl{};  // the setup's URL as it goes to the browser, once it was a web URL
};

// ParseUpdateInfo, with what it read. `assumedSystem` is the system the
// minimum is held against; nothing: the running one, as IsOSAtLeast asks it.
UpdateInfoReading ReadUpdateInfo(const std::wstring& text, const std::wstring& updateInfoUrl,
                                 const std::optional<SystemVersion>& assumedSystem = std::nullopt);
