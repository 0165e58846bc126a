// Narrow text widened with the ANSI code page where that is Windows-1252: the
// POSIX stand-in and Windows itself must agree on every row.
#pragma once

#include <string>

struct AnsiCase {
    std::string narrow;
    std::wstring wide;
};

inline const AnsiCase kAnsiCases[] = {
    {"OK|x|http://h/u.ini", L"OK|x|http://h/u.ini"},
    {"caf\xe9", L"caf\u00e9"},
    {"\x80\x8a\x99\x9f", L"\u20ac\u0160\u2122\u0178"},
    {"\xa0\xff", L"\u00a0\u00ff"},
    // UTF-8 for "é" is two characters of this code page.
    {"\xc3\xa9", L"\u00c3\u00a9"},
    // Bytes the code page leaves unassigned keep their value, as on Windows,
    // and do not cost the rest of the text.
    {"a\x81\x8d\x8f\x90\x9d" "b", L"a\u0081\u008d\u008f\u0090\u009d" L"b"},
    {"", L""},
};
