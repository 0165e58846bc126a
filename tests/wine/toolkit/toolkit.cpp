/*
 * Answers string formatting and path questions straight from the C runtime and Win32, keeping no
 * state between calls and reporting failure as an empty string or false.
 */
#include <cstdarg>
#include <cwchar>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

wxString wxString::Format(const wchar_t* format, ...) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) return wxString(buffer.data(), written);
        // A negative result can also come from a format that no size satisfies, so growth must
        // end: doubling from 256, the last try has 2097152 characters.
        if (buffer.size() > (1u << 20)) return wxString();
        buffer.resize(buffer.size() * 2);
    }
}

wxString wxFileName::GetTempDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // A length above MAX_PATH is the size the system needed, not text it wrote.
    if (length == 0 || length > MAX_PATH) return wxString();
    return wxString(buffer, length);
}

bool wxFileExists(const wxString& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool wxDirExists(const wxString& path) {
    // "c:\" is trimmed to "c:" and gets its backslash back below; a lone "\" stays.
    std::wstring folder = path;
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // A bare drive ("c:") names that drive's current folder; its root is meant.
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
