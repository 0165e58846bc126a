// Text as a test prints it, in a failure message or a test's name: printable
// ASCII as it is, a line break, carriage return or tab as "\n", "\r" or "\t",
// any other control character as "\xNN", and anything past ASCII as '?', so
// that the text reads on one line and test names stay the same on every run.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace rig {

template <class Char>
std::string Printable(const std::basic_string<Char>& text) {
    std::string printable;
    for (const Char c : text) {
        const unsigned long code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(c));
        if (code == '\n') {
            printable += "\\n";
        } else if (code == '\r') {
            printable += "\\r";
        } else if (code == '\t') {
            printable += "\\t";
        } else if (code < 0x20 || code == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02lx", code);
            printable += escape;
        } else {
            printable += code < 0x80 ? static_cast<char>(code) : '?';
        }
    }
    return printable;
}

inline std::string Narrow(const std::wstring& text) { return Printable(text); }

}  // namespace rig
