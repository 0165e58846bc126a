#include "update/versionnumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/encoding.h"

// The number is read digit by digit and rounded once, from the exact value:
// a decimal number is an integer of its digits times a power of ten, which is
// the digits times a power of five times a power of two, so the exact binary
// expansion comes from whole-number arithmetic on the digits and a power of
// five. Of a mantissa longer than kMaxDigits, the digits past that count only
// by whether any is not zero: a tie between two doubles, and each double
// itself, has at most 767 significant decimal digits, so a text cut there with
// a non-zero digit put after it lies between the same two of them.

namespace {

constexpr size_t kMaxDigits = 800;
// Exponents past this are as good as infinite either way.
constexpr long long kExponentCap = 1000000000LL;

// Unsigned whole numbers of any size, least significant 32 bits first, with
// just the operations exact rounding needs.
class BigNumber {
public:
    explicit BigNumber(uint64_t value = 0) {
        for (; value; value >>= 32) limbs_.push_back(static_cast<uint32_t>(value));
    }

    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& limb : limbs_) {
            carry += static_cast<uint64_t>(limb) * factor;
            limb = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        if (carry) limbs_.push_back(static_cast<uint32_t>(carry));
    }

    void MultiplyByPowerOfFive(long long exponent) {
        constexpr uint32_t kFiveToThe13 = 1220703125;
        for (; exponent >= 13; exponent -= 13) MultiplyAdd(kFiveToThe13, 0);
        uint32_t rest = 1;
        for (; exponent > 0; --exponent) rest *= 5;
        MultiplyAdd(rest, 0);
    }

    size_t BitLength() const {
        if (limbs_.empty()) return 0;
        size_t length = 32 * limbs_.size();
        for (uint32_t top = limbs_.back(); !(top & 0x80000000u); top <<= 1) --length;
        return length;
    }

    bool Bit(size_t index) const {
        return index / 32 < limbs_.size() && (limbs_[index / 32] >> (index % 32) & 1);
    }

    bool AnyBitBelow(size_t index) const {
        for (size_t i = 0; i < index / 32 && i < limbs_.size(); ++i)
            if (limbs_[i]) return true;
        return index % 32 && index / 32 < limbs_.size() && (limbs_[index / 32] & ((1u << (index % 32)) - 1));
    }

    // Drops the lowest `count` bits; true when one of them was set.
    bool ShiftRight(size_t count) {
        const bool dropped = AnyBitBelow(count);
        const size_t limbs = count / 32, bits = count % 32;
        limbs_.erase(limbs_.begin(), limbs_.begin() + std::min(limbs, limbs_.size()));
        if (bits) {
            for (size_t i = 0; i < limbs_.size(); ++i) {
                limbs_[i] >>= bits;
                if (i + 1 < limbs_.size()) limbs_[i] |= limbs_[i + 1] << (32 - bits);
            }
        }
        Trim();
        return dropped;
    }

    // Doubles the number and adds `bit`.
    void ShiftInBit(bool bit) {
        uint32_t carry = bit;
        for (uint32_t& limb : limbs_) {
            const uint32_t next = limb >> 31;
            limb = limb << 1 | carry;
            carry = next;
        }
        if (carry) limbs_.push_back(carry);
    }

    bool AtLeast(const BigNumber& other) const {
        if (limbs_.size() != other.limbs_.size()) return limbs_.size() > other.limbs_.size();
        for (size_t i = limbs_.size(); i-- > 0;)
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
        return true;
    }

    // Subtracts `other`, which is not larger.
    void Subtract(const BigNumber& other) {
        int64_t borrow = 0;
        for (size_t i = 0; i < limbs_.size(); ++i) {
            borrow += static_cast<int64_t>(limbs_[i]) - (i < other.limbs_.size() ? other.limbs_[i] : 0);
            limbs_[i] = static_cast<uint32_t>(borrow);
            borrow >>= 32;
        }
        Trim();
    }

    bool IsZero() const { return limbs_.empty(); }

private:
    void Trim() {
        while (!limbs_.empty() && !limbs_.back()) limbs_.pop_back();
    }

    std::vector<uint32_t> limbs_;
};

// value times 2^exponent, with `inexact` saying that something non-zero
// smaller than value's last bit was left off, rounded to the nearest double,
// ties to even. value is not zero.
double RoundToDouble(const BigNumber& value, long long exponent, bool inexact) {
    const long long length = static_cast<long long>(value.BitLength());
    const long long top = length - 1 + exponent;  // the power of two of the leading bit
    if (top > std::numeric_limits<double>::max_exponent - 1) return std::numeric_limits<double>::infinity();
    // Below 2^-1075, half the least subnormal, everything rounds to zero.
    if (top < -1076) return 0.0;
    // A normal double has 53 bits; a subnormal one the bits down to 2^-1074.
    const long long precision = top >= -1022 ? 53 : top + 1075;
    uint64_t mantissa = 0;
    for (long long k = 0; k < precision; ++k)
        mantissa = mantissa << 1 | (length - 1 - k >= 0 && value.Bit(static_cast<size_t>(length - 1 - k)));
    const long long roundBit = length - 1 - precision;
    const bool half = roundBit >= 0 && value.Bit(static_cast<size_t>(roundBit));
    const bool pastHalf = inexact || (roundBit > 0 && value.AnyBitBelow(static_cast<size_t>(roundBit)));
    if (half && (pastHalf || (mantissa & 1))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), static_cast<int>(top - precision + 1));
}

bool IsDigitIn(char c, bool hex) { return (c >= '0' && c <= '9') || (hex && base::IsHexDigit(c)); }

int DigitValue(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// True when `text` starts with a digit of the base, or with '.' and one.
bool StartsWithMantissa(const char* text, const char* end, bool hex) {
    if (text < end && IsDigitIn(*text, hex)) return true;
    return end - text >= 2 && text[0] == '.' && IsDigitIn(text[1], hex);
}

bool StartsWithNoCase(const char* text, const char* end, const char* word) {
    for (; *word; ++word, ++text)
        if (text == end || (*text | 0x20) != *word) return false;
    return true;
}

// An exponent after its letter: an optional sign and at least one digit,
// saturated; 0 when there is none, and then the letter is not part of the number.
long long ReadExponent(const char* p, const char* end) {
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    long long exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (exponent < kExponentCap) exponent = exponent * 10 + (*p - '0');
    return negative ? -exponent : exponent;
}

// The significant digits of a mantissa (leading zeros left out, kMaxDigits at
// most, then a 1 when a non-zero digit was cut) and the power of the base
// that the last one stands for; `p` is left after the mantissa.
struct Mantissa {
    std::string digits;
    long long exponent = 0;
};

Mantissa ReadMantissa(const char*& p, const char* end, bool hex, size_t maxDigits) {
    Mantissa m;
    bool point = false, cut = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (!IsDigitIn(*p, hex)) break;
        if (m.digits.empty() && *p == '0') {
            if (point) --m.exponent;
        } else if (m.digits.size() < maxDigits) {
            m.digits += static_cast<char>(DigitValue(*p));
            if (point) --m.exponent;
        } else {
            cut = cut || *p != '0';
            if (!point) ++m.exponent;
        }
    }
    if (cut) {
        m.digits += '\1';
        --m.exponent;
    }
    return m;
}

double ReadDecimal(const char* p, const char* end) {
    Mantissa m = ReadMantissa(p, end, false, kMaxDigits);
    if (p < end && (*p == 'e' || *p == 'E')) m.exponent += ReadExponent(p + 1, end);
    if (m.digits.empty()) return 0.0;
    const long long digits = static_cast<long long>(m.digits.size());
    // The value lies in [10^(digits - 1 + exponent), 10^(digits + exponent)).
    if (digits - 1 + m.exponent > std::numeric_limits<double>::max_exponent10)
        return std::numeric_limits<double>::infinity();
    if (digits + m.exponent <= -324) return 0.0;  // below 10^-324, less than half the least subnormal

    BigNumber value;
    for (char digit : m.digits) value.MultiplyAdd(10, static_cast<uint32_t>(digit));
    if (m.exponent >= 0) {
        value.MultiplyByPowerOfFive(m.exponent);
        return RoundToDouble(value, m.exponent, false);
    }
    // digits / 5^-exponent, as a quotient of 64 bits or more: the dividend is
    // widened by zero bits or cut (noting what was cut) to be 64 bits longer
    // than the divisor, and divided bit by bit.
    BigNumber divisor(1);
    divisor.MultiplyByPowerOfFive(-m.exponent);
    const long long excess = static_cast<long long>(value.BitLength()) - static_cast<long long>(divisor.BitLength()) - 64;
    bool inexact = false;
    if (excess > 0) inexact = value.ShiftRight(static_cast<size_t>(excess));
    const size_t widened = excess < 0 ? static_cast<size_t>(-excess) : 0;
    BigNumber quotient, remainder;
    for (size_t i = value.BitLength() + widened; i-- > 0;) {
        remainder.ShiftInBit(i >= widened && value.Bit(i - widened));
        const bool fits = remainder.AtLeast(divisor);
        if (fits) remainder.Subtract(divisor);
        quotient.ShiftInBit(fits);
    }
    inexact = inexact || !remainder.IsZero();
    return RoundToDouble(quotient, m.exponent + (excess > 0 ? excess : 0) - static_cast<long long>(widened), inexact);
}

double ReadHexadecimal(const char* p, const char* end) {
    // 15 digits are 57 bits or more: a double's 53, the rounding bit, and room.
    const Mantissa m = ReadMantissa(p, end, true, 15);
    long long exponent = 4 * m.exponent;
    if (p < end && (*p == 'p' || *p == 'P')) exponent += ReadExponent(p + 1, end);
    if (m.digits.empty()) return 0.0;
    uint64_t bits = 0;
    for (char digit : m.digits) bits = bits << 4 | static_cast<uint64_t>(digit);
    return RoundToDouble(BigNumber(bits), exponent, false);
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

    double value;
    if (end - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        StartsWithMantissa(first + 2, end, true)) {
        value = ReadHexadecimal(first + 2, end);
    } else if (StartsWithMantissa(first, end, false)) {
        value = ReadDecimal(first, end);
    } else if (StartsWithNoCase(first, end, "inf")) {
        value = std::numeric_limits<double>::infinity();
    } else if (StartsWithNoCase(first, end, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        return 0.0;  // no number, and so no sign either
    }
    return negative ? -value : value;
}
