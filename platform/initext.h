// How much INI text the toolkit's INI class may be given. The class keeps
// heap objects for every line and every section it meets (a section named
// "a/b/c" is three nested ones, and so is a key read under such a name) and
// frees nested sections recursively, so a text that no real INI file
// resembles could cost unbounded memory or the whole stack. Both readers of
// INI text, the INI reader and the POSIX registry store, refuse such a text
// before the toolkit sees it.
#pragma once

#include <cstddef>

namespace platform {

// No line may hold more '/' than this: the system registry's own limit on
// how deep keys nest.
constexpr size_t kIniMaxNesting = 512;
// Lines, plus every entry and section level they can make, in all.
constexpr size_t kIniMaxItems = 16384;

// Whether the text, as the toolkit's INI class reads it (lines end at LF,
// CR LF or CR), stays within both limits.
bool IsIniTextWithinLimits(const wchar_t* text, size_t length);

// What a text costs against each limit: its items, and its line with the most '/'.
struct IniTextCost {
    size_t items = 0;
    size_t mostSlashes = 0;
    size_t mostSlashesLine = 0;  // 1 for the first line; 0 when no line holds one
};
IniTextCost MeasureIniText(const wchar_t* text, size_t length);

}  // namespace platform
