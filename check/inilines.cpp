/*
 * Turns an INI text into numbered lines, each marked with how a reader takes it. The text is cut
 * at its line ends, then the lines are read one at a time, with nothing but the current section
 * carried from one to the next. A well-formed section line replaces that section; a bad one leaves
 * it, so the entries after it still belong to the section before. Skipped lines are returned too,
 * which keeps the numbers in step with the text.
 */
#include "check/inilines.h"

#include <cwctype>

namespace {

// The reader's white space is the C library's, as the toolkit asks it.
bool IsReaderSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// The toolkit trims a name's end of the ASCII white space only.
bool IsTrimmedSpace(wchar_t c) { return c < 127 && IsReaderSpace(c); }

// A name as the reader keeps it: a backslash takes the next character as it is.
std::wstring Unescaped(const std::wstring& name) {
    std::wstring out;
    for (size_t i = 0; i < name.size(); ++i) {
        // The increment moves onto the escaped character, which the next line copies: a\=b gives
        // a=b. A backslash at the very end has nothing to take and is dropped.
        if (name[i] == L'\\' && ++i == name.size()) break;
        out += name[i];
    }
    return out;
}

// A section's path: "." and empty parts go, ".." takes the part before away.
std::wstring SectionPath(const std::wstring& name) {
    std::vector<std::wstring> parts;
    std::wstring part;
    // The added slash closes the last part, so a/./b/../c comes out as a/c with no extra step
    // after the loop.
    const std::wstring all = name + L"/";
    for (const wchar_t c : all) {
        if (c != L'/') {
            part += c;
            continue;
        }
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        part.clear();
    }
    std::wstring path;
    for (const std::wstring& p : parts) path += (path.empty() ? L"" : L"/") + p;
    return path;
}

IniLine ReadLine(size_t number, const std::wstring& line, const std::wstring& section) {
    IniLine read{number, IniLineKind::kSkipped, line, section, {}, {}};
    // The reader works on the line as a C string: a NUL ends it.
    const std::wstring text = line.substr(0, line.find(L'\0'));
    size_t p = 0;
    while (p < text.size() && IsReaderSpace(text[p])) ++p;
    if (p == text.size() || text[p] == L';' || text[p] == L'#') return read;

    if (text[p] == L'[') {
        size_t end = p + 1;
        // An escaped "]" does not close the name. A backslash as the last character carries end
        // past the size, hence the >= below.
        for (; end < text.size() && text[end] != L']'; ++end)
            if (text[end] == L'\\') ++end;
        if (end >= text.size()) {
            read.kind = IniLineKind::kBadSection;
            return read;
        }
        read.kind = IniLineKind::kSection;
        // Escapes go first, so an escaped slash still parts the path.
        read.section = SectionPath(Unescaped(text.substr(p + 1, end - p - 1)));
        return read;
    }

    size_t end = p;
    for (; end < text.size() && text[end] != L'='; ++end)
        if (text[end] == L'\\' && end + 1 < text.size()) ++end;
    if (end >= text.size()) {
        read.kind = IniLineKind::kNoEquals;
        return read;
    }
    size_t keyEnd = end;
    while (keyEnd > p && IsTrimmedSpace(text[keyEnd - 1])) --keyEnd;
    size_t value = end + 1;
    while (value < text.size() && IsReaderSpace(text[value])) ++value;
    read.kind = IniLineKind::kEntry;
    read.key = Unescaped(text.substr(p, keyEnd - p));
    // Trailing white space and backslashes stay in a value, unlike in a name.
    read.value = text.substr(value);
    return read;
}

}  // namespace

std::vector<std::wstring> SplitIniLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    // A line end that closes the text opens no empty line after it.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<IniLine> ReadIniLines(const std::wstring& text) {
    std::vector<IniLine> lines;
    std::wstring section;
    size_t number = 0;
    for (const std::wstring& line : SplitIniLines(text)) {
        lines.push_back(ReadLine(++number, line, section));
        if (lines.back().kind == IniLineKind::kSection) section = lines.back().section;
    }
    return lines;
}

bool SameIniName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}
