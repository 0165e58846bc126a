#include "utilities/mfc/stdstring.h"

namespace {

// One pass of the field walk: the field after [start, end] begins two past its
// end (past the separator); moves [start, end] to it. Returns false when no
// separator follows it. The walk searches the whole text from the field's
// start instead of cutting the text down, so a text of many fields costs one pass.
bool NextField(const CStdStr<wchar_t>& whole, wchar_t separator, int& start, int& end) {
    start = end + 2;
    const int p = whole.Find(separator, start);
    if (p < 0) return false;
    end = p - 1;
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
    int start = 0;
    int end = -2;
    for (int i = 0; i <= index; ++i) {
        if (!NextField(whole, Widen(separator), start, end)) {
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
    int start = 0;
    int end = -2;
    for (;;) {
        const bool more = NextField(whole, Widen(separator), start, end);
        if (!more) end = whole.GetLength() - 1;
        list.push_back(TrimmedField(whole, start, end));
        if (!more) return;
    }
}
