// CStdStr: a standard string with the handful of MFC-style operations the
// program uses, plus the field functions that take separator-delimited text apart.
// Positions and counts are signed and clamped; nothing here fails.
#pragma once

#include <cstdint>
#include <cwctype>
#include <locale>
#include <string>
#include <vector>

// The toolkit's assertion mechanism, kept behind two functions so that this
// header needs no toolkit header.
bool StringAssertionsEnabled();
void ReportStringAssertion(const char* file, int line, const char* function, const char* condition);

namespace stdstr_detail {

inline bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
inline bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

inline char ToUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
inline wchar_t ToUpper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }
inline char ToLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
inline wchar_t ToLower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

template <typename CharT>
const char* MidName();
template <>
inline const char* MidName<char>() { return "CStdStr<char>::Mid"; }
template <>
inline const char* MidName<wchar_t>() { return "CStdStr<wchar_t>::Mid"; }

}  // namespace stdstr_detail

template <typename CharT>
class CStdStr : public std::basic_string<CharT> {
public:
    using Base = std::basic_string<CharT>;
    using Base::Base;
    CStdStr() = default;
    CStdStr(const Base& s) : Base(s) {}
    CStdStr(Base&& s) : Base(std::move(s)) {}

    int GetLength() const { return static_cast<int>(this->size()); }

    // The nCount characters from nFirst, both clamped to the string.
    CStdStr Mid(int nFirst, int nCount) const {
        const int nSize = GetLength();
        if (nFirst < 0) nFirst = 0;
        if (nCount < 0) nCount = 0;
        if (nFirst > nSize) return CStdStr();
        if (static_cast<long long>(nFirst) + nCount > nSize) nCount = nSize - nFirst;
        if (StringAssertionsEnabled()) {
            if (!(nFirst >= 0)) ReportStringAssertion(__FILE__, __LINE__, stdstr_detail::MidName<CharT>(), "nFirst >= 0");
            if (!(nFirst + nCount <= nSize))
                ReportStringAssertion(__FILE__, __LINE__, stdstr_detail::MidName<CharT>(), "nFirst + nCount <= nSize");
        }
        return CStdStr(this->substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
    }

    CStdStr Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

    CStdStr Left(int nCount) const { return Mid(0, nCount); }

    CStdStr Right(int nCount) const {
        const int nSize = GetLength();
        if (nCount < 0) nCount = 0;
        if (nCount > nSize) nCount = nSize;
        return Mid(nSize - nCount, nCount);
    }

    CStdStr& TrimLeft() {
        size_t n = 0;
        while (n < this->size() && stdstr_detail::IsSpace((*this)[n])) ++n;
        this->erase(0, n);
        return *this;
    }

    CStdStr& TrimRight() {
        size_t n = this->size();
        while (n > 0 && stdstr_detail::IsSpace((*this)[n - 1])) --n;
        this->erase(n);
        return *this;
    }

    CStdStr& Trim() { return TrimRight().TrimLeft(); }

    // Removes every trailing occurrence of ch, and nothing else.
    CStdStr& TrimRight(CharT ch) {
        size_t n = this->size();
        while (n > 0 && (*this)[n - 1] == ch) --n;
        this->erase(n);
        return *this;
    }

    int Replace(CharT oldCh, CharT newCh) {
        int count = 0;
        for (auto& c : *this) {
            if (c == oldCh) {
                c = newCh;
                ++count;
            }
        }
        return count;
    }

    // First position of `text` from nStart, -1 when absent.
    int Find(const CharT* text, int nStart = 0) const {
        if (nStart < 0) nStart = 0;
        const auto pos = this->find(text, static_cast<size_t>(nStart));
        return pos == Base::npos ? -1 : static_cast<int>(pos);
    }

    int Find(CharT ch, int nStart = 0) const {
        if (nStart < 0) nStart = 0;
        const auto pos = this->find(ch, static_cast<size_t>(nStart));
        return pos == Base::npos ? -1 : static_cast<int>(pos);
    }

    // Compares with the classic locale's lower case, up to the end of this string;
    // the difference of the first unequal pair as unsigned 16-bit units, 0 when equal.
    int CompareNoCase(const CharT* text) const {
        const std::locale& classic = std::locale::classic();
        const auto& ctype = std::use_facet<std::ctype<CharT>>(classic);
        size_t i = 0;
        for (;; ++i) {
            const CharT a = i < this->size() ? ctype.tolower((*this)[i]) : CharT(0);
            const CharT b = text[i] != CharT(0) ? ctype.tolower(text[i]) : CharT(0);
            const int diff = static_cast<int>(static_cast<uint16_t>(a)) - static_cast<int>(static_cast<uint16_t>(b));
            if (diff != 0 || i >= this->size() || text[i] == CharT(0)) return diff;
        }
    }

    int CompareNoCase(const Base& text) const { return CompareNoCase(text.c_str()); }

    CStdStr& MakeUpper() {
        for (auto& c : *this) c = stdstr_detail::ToUpper(c);
        return *this;
    }

    CStdStr& MakeLower() {
        for (auto& c : *this) c = stdstr_detail::ToLower(c);
        return *this;
    }
};

using CStdStringW = CStdStr<wchar_t>;
using CStdStringA = CStdStr<char>;

// Field `index` of `text` split at `separator`, trimmed; empty when there is no such field.
CStdStr<wchar_t> GetStringField(const std::wstring& text, int index, char separator);

// Every field of `text` split at `separator`, trimmed; no fields for the empty text.
void SplitString(const std::wstring& text, std::vector<CStdStr<wchar_t>>& list, char separator);
