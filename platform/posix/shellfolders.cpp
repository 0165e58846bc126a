#include "platform/shellfolders.h"

#include <cstdlib>

#include <wx/string.h>

namespace platform {

namespace {

// Where programs live on this system unless the environment names a folder.
constexpr const char* kDefaultProgramFiles = "/opt";

}  // namespace

bool GetSpecialFolderPath(int csidl, std::wstring& path) {
    if (csidl != kCsidlProgramFiles) return false;
    const char* folder = std::getenv("ProgramFiles");
    if (folder == nullptr || *folder == '\0') folder = kDefaultProgramFiles;
    // The same conversion the toolkit applies to file names, so the text names
    // the folder the file tests will look at.
    const wxString text(folder, *wxConvFileName);
    if (text.empty()) return false;
    path = text.ToStdWstring();
    return true;
}

}  // namespace platform
