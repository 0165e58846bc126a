// Narrow text widened with the ANSI code page: the POSIX stand-in (always
// Windows-1252) and Windows itself must agree on every row of 1252, and
// Windows on every row of the code page it runs with.
#pragma once

#include <string>

struct AnsiCase {
    unsigned codePage;
    std::string narrow;
    std::wstring wide;
};

// The code page of the POSIX stand-in, and of the Wine tests unless told otherwise.
constexpr unsigned kWestEuropeanCodePage = 1252;
// A double-byte code page (Japanese, Shift-JIS), where a byte can be a sequence's first half.
constexpr unsigned kJapaneseCodePage = 932;

inline const AnsiCase kAnsiCases[] = {
    {1252, "OK|x|http://h/u.ini", L"OK|x|http://h/u.ini"},
    {1252, "caf\xe9", L"caf\u00e9"},
    {1252, "\x80\x8a\x99\x9f", L"\u20ac\u0160\u2122\u0178"},
    {1252, "\xa0\xff", L"\u00a0\u00ff"},
    // UTF-8 for "é" is two characters of this code page.
    {1252, "\xc3\xa9", L"\u00c3\u00a9"},
    // Bytes the code page leaves unassigned keep their value, as on Windows,
    // and do not cost the rest of the text.
    {1252, "a\x81\x8d\x8f\x90\x9d" "b", L"a\u0081\u008d\u008f\u0090\u009d" L"b"},
    {1252, "", L""},

    {932, "OK|x|http://h/u.ini", L"OK|x|http://h/u.ini"},
    // Two double-byte characters (Japan), and a single-byte katakana.
    {932, "OK|\x93\xfa\x96\x7b|\xb1", L"OK|\u65e5\u672c|\uff71"},
    // A first half without its second: the whole reply is unreadable, as the
    // toolkit's conversion makes it, not a text with a replacement character.
    {932, "OK|x|http://h/u.ini\x93", L""},
    {932, "", L""},
};
