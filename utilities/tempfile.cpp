#include "utilities/tempfile.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <optional>

#include "platform/files.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/wine.h"

namespace {

constexpr int kMaxTempNumber = 10000;

// Neither rooted ("/tmp", "\\server\share") nor on a drive ("C:\Temp").
bool IsRelativeFolder(const std::wstring& folder) {
    if (folder.empty() || folder[0] == L'/' || folder[0] == L'\\') return false;
    return !(folder.size() >= 2 && folder[1] == L':');
}

}  // namespace

std::wstring TempNameFolder(const std::wstring& reportedFolder, bool runningOnWine) {
    CStdStr<wchar_t> folder(reportedFolder);
    // Wine reports its own folders as Windows paths already; only a host path
    // needs the drive under which Wine shows the host's root.
    if (runningOnWine && !folder.empty() && folder[0] == L'/') folder.insert(0, L"z:");
    folder.TrimRight(L'/');
    folder.TrimRight(L'\\');
    return folder;
}

std::wstring TempFileFolder() {
    std::wstring reported = wxFileName::GetTempDir().ToStdWstring();
    // A relative folder (from a relative TMPDIR) would be taken from the working
    // folder when the file is made but from the home folder by the INI reader
    // that reads it back: pin it to the working folder before either happens.
    // (Without a working folder nothing can be made in it anyway.)
    if (IsRelativeFolder(reported)) {
        const std::optional<std::wstring> working = platform::WorkingFolder();
        if (working) reported = *working + L"/" + reported;
    }
    return TempNameFolder(reported, IsRunningOnWine());
}

// The first free number wins; the name is taken by creating the
// file exclusively, so nothing planted between the choice and the caller's open
// is ever written through.
std::wstring MakeTempFileName(const wchar_t* extension) {
    const std::wstring folder = TempFileFolder();
    for (int n = 1; n <= kMaxTempNumber; ++n) {
        const std::wstring candidate =
            folder + wxString::Format(L"/qzt%.5x", n).ToStdWstring() + L"." + (extension ? extension : L"");
        switch (platform::CreateNewFile(candidate.c_str())) {
            case platform::NewFileOutcome::kCreated:
                return candidate;
            case platform::NewFileOutcome::kExists:
                continue;
            case platform::NewFileOutcome::kFailed:
                // The folder itself is unusable; every further name would fail alike.
                return std::wstring();
        }
    }
    return std::wstring();
}
