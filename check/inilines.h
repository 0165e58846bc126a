// The lines of an update-info text as the program's INI reader takes them,
// each with its number: which lines open a section, which give a key its
// value, and which it skips. Warnings are found here; what the program reads
// is always its own reader's (utilities/inifile.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class IniLineKind {
    kSkipped,     // blank, or a comment
    kSection,     // opens the section `section`
    kBadSection,  // "[" without its "]": skipped, the section before goes on
    kEntry,       // `key`=`value` in `section`
    kNoEquals,    // no "=": skipped
};

struct IniLine {
    size_t number;  // 1 for the first line
    IniLineKind kind;
    std::wstring text;     // the line as the reader sees it, without its line end
    std::wstring section;  // the section the line opens or stands in, "" before any, "a/b" nested
    std::wstring key;      // kEntry: the name as the reader keeps it
    std::wstring value;    // kEntry
};

// Splits at LF, CR LF and CR as the reader does, and reads each line by its
// rules: white space before the first character skipped, ";" and "#" start a
// comment, a key ends at the first "=" and loses its trailing white space, a
// backslash in a name takes the next character as it is, a section path
// loses "." and "" parts and ".." takes one away.
std::vector<IniLine> ReadIniLines(const std::wstring& text);

// Section and key names as the reader matches them: letter case aside.
bool SameIniName(const std::wstring& a, const std::wstring& b);

// The lines of a text, split as ReadIniLines splits them.
std::vector<std::wstring> SplitIniLines(const std::wstring& text);
