#include "platform/initext.h"

#include "base/encoding.h"

namespace platform {

namespace {

// Items one line can cost: the line itself, and for a section or key line its
// entry or section plus one section for every '/' in it (counted over the
// whole line, value included: an over-count never refuses a real file).
size_t LineItems(const wchar_t* line, size_t length, size_t slashes) {
    size_t first = 0;
    // No line holds a line end, so the white space left is blank, tab, vertical tab, form feed.
    while (first < length && base::IsCSpace(line[first])) ++first;
    if (first == length || line[first] == L';' || line[first] == L'#') return 1;
    return 2 + slashes;
}

}  // namespace

IniTextCost MeasureIniText(const wchar_t* text, size_t length) {
    IniTextCost cost;
    size_t start = 0;
    for (size_t line = 1; start < length; ++line) {
        size_t end = start;
        size_t slashes = 0;
        for (; end < length && text[end] != L'\n' && text[end] != L'\r'; ++end)
            if (text[end] == L'/') ++slashes;
        if (slashes > cost.mostSlashes) {
            cost.mostSlashes = slashes;
            cost.mostSlashesLine = line;
        }
        cost.items += LineItems(text + start, end - start, slashes);
        // CR LF ends one line, not two.
        if (end + 1 < length && text[end] == L'\r' && text[end + 1] == L'\n') ++end;
        start = end + 1;
    }
    return cost;
}

bool IsIniTextWithinLimits(const wchar_t* text, size_t length) {
    const IniTextCost cost = MeasureIniText(text, length);
    return cost.mostSlashes <= kIniMaxNesting && cost.items <= kIniMaxItems;
}

}  // namespace platform
