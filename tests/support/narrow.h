// Wide text as a test prints it in a failure message: ASCII as it is, a line
// break as "\n" (so that a message reads on one line), anything else as '?'.
// Plain C++, so that the Windows tests built with mingw-w64 share it.
#pragma once

#include <string>

namespace rig {

inline std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        if (c == L'\n')
            narrow += "\\n";
        else
            narrow += static_cast<unsigned long>(c) < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

}  // namespace rig
