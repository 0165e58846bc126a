#include "utilities/mfc/stdstring.h"

namespace {

// One pass of the field walk: finds the next separator in `rest`, drops the
// field and its separator from it, and moves [start, end] to that field.
// Returns false when `rest` holds no further separator.
bool NextField(CStdStr<wchar_t>& rest, wchar_t separator, int& start, int& end) {
    const int p = rest.Find(separator);
    start = end + 2;
    if (p < 0) return false;
    rest.erase(0, static_cast<size_t>(p) + 1);
    end = start + p - 1;
    return true;
}

CStdStr<wchar_t> TrimmedField(const CStdStr<wchar_t>& text, int start, int end) {
    CStdStr<wchar_t> field = text.Mid(start, end - start + 1);
    field.TrimLeft();
    field.TrimRight();
    return field;
}

wchar_t Widen(char separator) { return static_cast<wchar_t>(static_cast<unsigned char>(separator)); }

}  // namespace

CStdStr<wchar_t> GetStringField(const std::wstring& text, int index, char separator) {
    const CStdStr<wchar_t> whole(text);
    CStdStr<wchar_t> rest(text);
    int start = 0;
    int end = -2;
    for (int i = 0; i <= index; ++i) {
        if (!NextField(rest, Widen(separator), start, end)) {
            if (i != index) return CStdStr<wchar_t>();
            end = whole.GetLength() - 1;
            break;
        }
    }
    return TrimmedField(whole, start, end);
}

void SplitString(const std::wstring& text, std::vector<CStdStr<wchar_t>>& list, char separator) {
    list.clear();
    if (text.empty()) return;
    const CStdStr<wchar_t> whole(text);
    CStdStr<wchar_t> rest(text);
    int start = 0;
    int end = -2;
    for (;;) {
        const bool more = NextField(rest, Widen(separator), start, end);
        if (!more) end = whole.GetLength() - 1;
        list.push_back(TrimmedField(whole, start, end));
        if (!more) return;
    }
}
