/*
 * Asks the shell for a special folder's path without creating the folder; on failure `path` keeps
 * its old value.
 */
#include "platform/win32/windows_api.h"

#include <shlobj.h>

#include "platform/shellfolders.h"

namespace platform {

bool GetSpecialFolderPath(int csidl, std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return false;
    buffer[MAX_PATH - 1] = L'\0';
    path = buffer;
    return true;
}

}  // namespace platform
