/*
 * Looks up a shell folder, turning a failed lookup into empty text.
 */
#include "utilities/folders.h"

#include "platform/shellfolders.h"

std::wstring GetSpecialFolderPath(int csidl) {
    std::wstring path;
    if (!platform::GetSpecialFolderPath(csidl, path)) return std::wstring();
    return path;
}
