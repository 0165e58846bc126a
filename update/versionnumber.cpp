#include "update/versionnumber.h"

#include <charconv>
#include <limits>
#include <string>

#include "base/encoding.h"

namespace {

bool IsDigitIn(char c, bool hex) { return (c >= '0' && c <= '9') || (hex && base::IsHexDigit(c)); }

// True when `text` starts with a digit of the base, or with '.' and one.
bool StartsWithMantissa(const char* text, const char* end, bool hex) {
    if (text < end && IsDigitIn(*text, hex)) return true;
    return end - text >= 2 && text[0] == '.' && IsDigitIn(text[1], hex);
}

// from_chars leaves the value alone when the number does not fit; wcstod gives
// infinity for an overflow and zero for an underflow. Out of range means far
// from 1, so the power of the leading non-zero digit tells which one it is.
double OutOfRangeValue(const char* first, const char* last, bool hex) {
    long long integerDigits = 0, fractionDigits = 0;
    long long leadingInteger = -1, leadingFraction = -1;  // index of the leading non-zero digit
    bool seenPoint = false;
    const char* p = first;
    for (; p < last && (IsDigitIn(*p, hex) || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        const bool leading = *p != '0' && leadingInteger < 0 && leadingFraction < 0;
        if (seenPoint) {
            ++fractionDigits;
            if (leading) leadingFraction = fractionDigits;
        } else {
            if (leading) leadingInteger = integerDigits;
            ++integerDigits;
        }
    }
    if (leadingInteger < 0 && leadingFraction < 0) return 0.0;
    const long long leadingPower =
        leadingInteger >= 0 ? integerDigits - 1 - leadingInteger : -leadingFraction;

    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P')) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        for (; p < last && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    // A hexadecimal digit is four binary places; its exponent counts binary places.
    const long long power = leadingPower * (hex ? 4 : 1) + exponent;
    return power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double ReadVersionNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && base::IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Every character a number can hold is ASCII; the first other one ends it.
    std::string ascii;
    for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i) ascii += static_cast<char>(text[i]);
    const char* first = ascii.data();
    const char* const end = first + ascii.size();
    // The sign has been taken; from_chars would accept a second minus.
    if (first == end || *first == '-' || *first == '+') return 0.0;

    bool hex = false;
    if (end - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        StartsWithMantissa(first + 2, end, true)) {
        hex = true;
        first += 2;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(first, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(first, result.ptr, hex);
    return negative ? -value : value;
}
