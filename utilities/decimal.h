// The one reader of decimal digits that every number read from outside goes
// through (a declared length, a version field): past the range of long long it
// saturates instead of wrapping, so no overflowing number comes out small.
#pragma once

#include <climits>

// Reads the digits 0-9 from `p` up to `end` or the first other character,
// leaving `p` after the last digit; 0 when there is none.
template <typename CharT>
long long ReadDecimalDigits(const CharT*& p, const CharT* end) {
    long long value = 0;
    for (; p < end && *p >= CharT('0') && *p <= CharT('9'); ++p)
        value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (*p - CharT('0'));
    return value;
}
