/*
 * Reads the program's arguments as UTF-16 and writes UTF-8 text to standard output or error, as
 * characters to a console and as unchanged bytes to anything else.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace platform {

std::optional<std::vector<std::wstring>> ProgramArguments(int, char**) {
    // The C run-time's narrow arguments went through the ANSI code page; the
    // system's own command line is whole.
    int count = 0;
    // The array and its strings are one allocation, so a single LocalFree releases both, after the
    // words have been copied.
    LPWSTR* const words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) return std::nullopt;
    std::vector<std::wstring> arguments;
    // Word 0 is the program's own name: for `app -x file`, count is 3 and the result holds `-x`
    // and `file`.
    for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
    ::LocalFree(words);
    return arguments;
}

void WriteOutput(OutputStream stream, const std::string& utf8) {
    const HANDLE handle = ::GetStdHandle(stream == OutputStream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so redirected output falls through to the
    // byte-wise write below.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        // A console takes characters, whatever its code page.
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::FILE* const file = stream == OutputStream::kOut ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
}

}  // namespace platform
