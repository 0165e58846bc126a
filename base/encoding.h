// How characters and numbers are spelt in bytes: UTF-8 and UTF-16 code units,
// percent escapes, hexadecimal and decimal digits, ASCII letter case, the C
// library's white space and little-endian fields. Pure arithmetic with no
// dependency, so that the platform layer and the utilities above it share one
// definition of each. The conversions that need the toolkit or the system's
// code pages sit above this, in utilities/text.h.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-16 surrogates.

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point a high and a low surrogate stand for together.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The UTF-16 code units of `c`: a surrogate pair for U+10000 to U+10FFFF, else
// one unit, which for a value beyond Unicode holds its low 16 bits.
struct Utf16Units {
    char16_t unit[2];
    size_t count;
};
constexpr Utf16Units ToUtf16Units(char32_t c) {
    if (c >= 0x10000 && c <= kMaxCodePoint)
        return {{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                 static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))},
                2};
    return {{static_cast<char16_t>(c), 0}, 1};
}

// Wide text as UTF-16 code units: where wide text is UTF-16 already its units
// as they are, else every character as ToUtf16Units spells it.
std::u16string Utf16FromWide(const std::wstring& text);

// The code point that starts at `text[i]` in text of UTF-16 code units (held
// in units of any width), moving `i` past it: a high surrogate followed by a
// low one is one code point; a surrogate without its partner, or a unit beyond
// Unicode, is U+FFFD.
template <typename Unit>
char32_t ReadUtf16(const Unit* text, size_t size, size_t& i) {
    const auto unit = static_cast<char32_t>(text[i++]);
    if (IsHighSurrogate(unit) && i < size && IsLowSurrogate(static_cast<char32_t>(text[i])))
        return CombineSurrogates(unit, static_cast<char32_t>(text[i++]));
    if (IsSurrogate(unit) || unit > kMaxCodePoint) return kReplacementCharacter;
    return unit;
}

// Wide text from `size` UTF-16 code units: where wide text is UTF-16 the units
// as they are, else one character per code point (ReadUtf16).
std::wstring WideFromUtf16(const char16_t* units, size_t size);

// UTF-8.

// Appends the UTF-8 bytes of `c`. A surrogate is spelt as the three bytes its
// value takes, so that text holding a lone one loses nothing; a value beyond
// Unicode becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// What a reader of UTF-8 makes of a surrogate spelt in three bytes: text the
// program wrote itself (file names, the registry store) reads it back, as
// AppendUtf8 spelt it; text from outside refuses it, as UTF-8 does.
enum class Utf8Surrogates { kReadBack, kRefused };

// How a text may end: whole, or cut part way by a reader that stopped (a
// reply that broke off), when a last character that the cut split is left out.
enum class Utf8End { kWhole, kMayBeCut };

// Reads one character in the shortest UTF-8 form from `p` (before `end`) and
// moves `p` past it; nothing, with `p` left anywhere, for a stray continuation
// byte, a lead byte without all its continuation bytes, a longer form than the
// value needs, a value beyond Unicode, or a surrogate that `surrogates` refuses.
std::optional<char32_t> ReadUtf8(const unsigned char*& p, const unsigned char* end,
                                 Utf8Surrogates surrogates = Utf8Surrogates::kReadBack);

// Wide text from bytes that are UTF-8 all through (ReadUtf8); nothing when any
// character is not. With Utf8End::kMayBeCut, bytes at the end that begin a
// character (the start of one that ReadUtf8 would read whole) are left out;
// any other sequence outside UTF-8 still gives nothing.
std::optional<std::wstring> WideFromUtf8Bytes(const std::string& bytes,
                                              Utf8Surrogates surrogates = Utf8Surrogates::kReadBack,
                                              Utf8End end = Utf8End::kWhole);

// Hexadecimal digits and percent escapes.

// The value of a hexadecimal digit in either letter case; nothing for any other character.
template <typename CharT>
constexpr std::optional<unsigned> HexDigitValue(CharT c) {
    const auto v = static_cast<char32_t>(c);
    if (v >= U'0' && v <= U'9') return static_cast<unsigned>(v - U'0');
    if (v >= U'A' && v <= U'F') return static_cast<unsigned>(v - U'A' + 10);
    if (v >= U'a' && v <= U'f') return static_cast<unsigned>(v - U'a' + 10);
    return std::nullopt;
}

template <typename CharT>
constexpr bool IsHexDigit(CharT c) {
    return HexDigitValue(c).has_value();
}

// The upper-case hexadecimal digit of the low four bits of `value`.
constexpr char UpperHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// Appends `c` as the %XX escapes of its UTF-8 bytes (AppendUtf8), upper-case digits.
void AppendPercentEncoded(std::wstring& out, char32_t c);

// ASCII letters and the C library's white space, whatever the locale.

template <typename CharT>
constexpr CharT AsciiLower(CharT c) {
    return c >= CharT('A') && c <= CharT('Z') ? static_cast<CharT>(c - CharT('A') + CharT('a')) : c;
}

// Blank, tab, line feed, vertical tab, form feed and carriage return: what
// isspace takes in the "C" locale.
template <typename CharT>
constexpr bool IsCSpace(CharT c) {
    return c == CharT(' ') || (c >= CharT('\t') && c <= CharT('\r'));
}

// Decimal numbers. Past the range of long long they saturate instead of
// wrapping, so no overflowing number comes out small.

// Reads the digits 0-9 from `p` up to `end` or the first other character,
// leaving `p` after the last digit; 0 when there is none.
template <typename CharT>
long long ReadDecimalDigits(const CharT*& p, const CharT* end) {
    long long value = 0;
    for (; p < end && *p >= CharT('0') && *p <= CharT('9'); ++p)
        value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (*p - CharT('0'));
    return value;
}

// As the C library's atoi reads a number: C white space, one optional sign,
// then ReadDecimalDigits (a saturated value keeps its sign: -LLONG_MAX at the
// least). `p` is left after the last digit.
template <typename CharT>
long long ReadSignedDecimal(const CharT*& p, const CharT* end) {
    while (p < end && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == CharT('+') || *p == CharT('-'))) negative = *p++ == CharT('-');
    const long long value = ReadDecimalDigits(p, end);
    return negative ? -value : value;
}

// Little-endian fields, whatever the host's byte order.

constexpr uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
constexpr uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(ReadLe16(p)) | (static_cast<uint32_t>(ReadLe16(p + 2)) << 16);
}
inline void WriteLe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace base
