// Stand-in for the few toolkit string calls the toolkit-free utilities make, for
// the Windows test build: the toolkit's Windows port is not available here.
#pragma once

#include <string>

class wxString : public std::wstring {
public:
    using std::wstring::wstring;
    wxString() = default;
    wxString(const std::wstring& text) : std::wstring(text) {}

    std::wstring ToStdWstring() const { return *this; }

    // printf-style formatting of wide text, as the toolkit's Format does.
    static wxString Format(const wchar_t* format, ...);
};
