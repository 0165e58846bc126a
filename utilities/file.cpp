#include "utilities/file.h"

#include "utilities/mfc/stdstring.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// The run-time library's rules: a drive is any character followed by ':' at the
// very start; the directory runs up to and including the last separator of
// either kind; the extension starts at the last '.' after that separator.
// Parts are not limited to the run-time library's 260-character buffers: a
// longer part is handed out whole rather than dropped.
void SplitPath(const std::wstring& path, std::wstring* drive, std::wstring* directory, std::wstring* fileName,
               std::wstring* extension) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == L':') start = 2;

    size_t nameStart = start;
    size_t lastDot = std::wstring::npos;
    for (size_t i = start; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            nameStart = i + 1;
        else if (path[i] == L'.')
            lastDot = i;
    }
    if (lastDot != std::wstring::npos && lastDot < nameStart) lastDot = std::wstring::npos;
    const size_t nameEnd = lastDot == std::wstring::npos ? path.size() : lastDot;

    if (drive) *drive = path.substr(0, start);
    if (directory) {
        CStdStr<wchar_t> dir(path.substr(start, nameStart - start));
        if (!dir.empty()) {
            dir.TrimRight(L'\\');
            dir.TrimRight(L'/');
            dir += L'/';
        }
        *directory = dir;
    }
    if (fileName) *fileName = path.substr(nameStart, nameEnd - nameStart);
    if (extension) {
        std::wstring ext = lastDot == std::wstring::npos ? std::wstring() : path.substr(lastDot);
        if (!ext.empty()) {
            const size_t firstNonDot = ext.find_first_not_of(L'.');
            ext = L"." + (firstNonDot == std::wstring::npos ? std::wstring() : ext.substr(firstNonDot));
        }
        *extension = ext;
    }
}
