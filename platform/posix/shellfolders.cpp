#include "platform/shellfolders.h"

#include <cstdlib>
#include <optional>

#include "platform/posix/native_path.h"

namespace platform {

namespace {

// Where programs live on this system unless the environment names a folder.
constexpr const char* kDefaultProgramFiles = "/opt";

}  // namespace

bool GetSpecialFolderPath(int csidl, std::wstring& path) {
    if (csidl != kCsidlProgramFiles) return false;
    const char* folder = std::getenv("ProgramFiles");
    if (folder == nullptr || *folder == '\0') folder = kDefaultProgramFiles;
    // Read as the file tests spell names, so the text names the folder they
    // will look at; a name they could not spell names no folder.
    const std::optional<std::wstring> text = WideFromNativePath(folder);
    if (!text) return false;
    path = *text;
    return true;
}

}  // namespace platform
