// Reading the version numbers the update check compares: as wcstod reads them
// in the classic locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <locale.h>
#include <wchar.h>
#endif

#include "tests/support/narrow.h"
#include "update/versionnumber.h"

namespace {

using rig::Narrow;

struct NumberCase {
    const wchar_t* text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << '"' << Narrow(c.text) << '"'; }

class ReadVersionNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadVersionNumberTable, ReadsLikeWcstodInTheClassicLocale) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ReadVersionNumber(c.text), c.value);
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadVersionNumberTable,
    ::testing::Values(
        NumberCase{L"5.2", 5.2}, NumberCase{L"5.10", 5.1}, NumberCase{L"2", 2.0}, NumberCase{L"2.0", 2.0},
        // A comma is no decimal point in the classic locale, whatever the user's locale says.
        NumberCase{L"5,2", 5.0},
        // Reading stops at the first character that cannot continue the number.
        NumberCase{L"5.2.3.4", 5.2}, NumberCase{L"5.2 beta", 5.2}, NumberCase{L"7abc", 7.0},
        NumberCase{L"5.", 5.0}, NumberCase{L".5", 0.5}, NumberCase{L"5\u00e92", 5.0},
        // Nothing that starts a number.
        NumberCase{L"", 0.0}, NumberCase{L"abc", 0.0}, NumberCase{L"v5.2", 0.0}, NumberCase{L".", 0.0},
        NumberCase{L"-", 0.0}, NumberCase{L"+-5", 0.0}, NumberCase{L"--5", 0.0}, NumberCase{L"\u0665", 0.0},
        NumberCase{L" ", 0.0},
        // Leading white space of every classic kind is skipped; a blank after the sign is not.
        NumberCase{L"  5.2", 5.2}, NumberCase{L"\t\n\v\f\r5.2", 5.2}, NumberCase{L"- 5", 0.0},
        NumberCase{L"\u00a05.2", 0.0},
        // Signs.
        NumberCase{L"-1.5", -1.5}, NumberCase{L"+1.5", 1.5}, NumberCase{L" -0.5", -0.5},
        // Exponents, and what is left when one is incomplete.
        NumberCase{L"5e1", 50.0}, NumberCase{L"5E+1", 50.0}, NumberCase{L"25e-1", 2.5}, NumberCase{L"5e", 5.0},
        NumberCase{L"5e+", 5.0}, NumberCase{L"5e-x", 5.0}, NumberCase{L".5e1", 5.0},
        // Out of range: infinity above, zero below.
        NumberCase{L"1e400", kInf}, NumberCase{L"-1e400", -kInf}, NumberCase{L"1e-400", 0.0},
        NumberCase{L"0.000001e-320", 0.0}, NumberCase{L"12345e99999999999999999999", kInf},
        NumberCase{L"0.0e999", 0.0}, NumberCase{L"0x1p99999", kInf}, NumberCase{L"0x0.0001p-1080", 0.0},
        // Hexadecimal numbers, and a "0x" that is only a zero.
        NumberCase{L"0x1A", 26.0}, NumberCase{L"0X.8", 0.5}, NumberCase{L"0x1p3", 8.0}, NumberCase{L"0x", 0.0},
        NumberCase{L"0xg", 0.0}, NumberCase{L"0xinf", 0.0},
        // Infinity in its spellings.
        NumberCase{L"inf", kInf}, NumberCase{L"INFINITY", kInf}, NumberCase{L"-Inf", -kInf},
        NumberCase{L"infinit", kInf}));

TEST(ReadVersionNumber, NotANumberSpellings) {
    for (const wchar_t* text : {L"nan", L"NaN", L"-nan", L"nan(123)", L"  NAN"})
        EXPECT_TRUE(std::isnan(ReadVersionNumber(text))) << Narrow(text);
}

// Every bit of the nearest double, ties to even: the texts where a reader that
// is merely close goes wrong. The values are written as hexadecimal literals,
// which the compiler takes exactly.

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Bit for bit, a zero's sign included; any NaN matches any NaN.
::testing::AssertionResult SameDouble(double expected, double actual) {
    if (Bits(expected) == Bits(actual) || (std::isnan(expected) && std::isnan(actual)))
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "read %a (%.17g), expected %a (%.17g)", actual, actual, expected, expected);
    return ::testing::AssertionFailure() << text;
}

std::wstring Repeat(const std::wstring& piece, size_t times) {
    std::wstring text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// 2^-1075 exactly: halfway between zero and the least subnormal.
const std::wstring kHalfLeastSubnormal =
    L"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081"
    L"799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449"
    L"105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279"
    L"558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454"
    L"020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766"
    L"678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373"
    L"280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667"
    L"994968324049705821028513185451396213837722826145437693412532098591327667236328125";
// 2^1024 - 2^970 exactly: halfway between the largest double and 2^1024.
const std::wstring kHalfPastLargest =
    L"179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587"
    L"207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711"
    L"531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093"
    L"042880177904174497792";
// 1 + 2^-53 exactly: halfway between 1 and the next double.
const std::wstring kHalfPastOne = L"1.00000000000000011102230246251565404236316680908203125";
// Long enough that no reader keeps every digit.
const size_t kLong = 100000;

struct ExactCase {
    std::wstring text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const ExactCase& c) {
    const std::string text = Narrow(c.text);
    if (text.size() <= 60) return os << '"' << text << '"';
    return os << '"' << text.substr(0, 40) << "..." << text.substr(text.size() - 12) << "\" (" << text.size()
              << " characters)";
}

class ReadVersionNumberExactly : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ReadVersionNumberExactly, GivesTheNearestDoubleTiesToEven) {
    EXPECT_TRUE(SameDouble(GetParam().value, ReadVersionNumber(GetParam().text)));
}

const double kLargest = std::numeric_limits<double>::max();

std::vector<ExactCase> ExactCases() {
    return {
        // Decimal fractions no double holds.
        ExactCase{L"0.1", 0x1.999999999999ap-4}, ExactCase{L"0.3", 0x1.3333333333333p-2},
        ExactCase{L"5.2", 0x1.4cccccccccccdp+2}, ExactCase{L"1.1", 0x1.199999999999ap+0},
        ExactCase{L"6.02214076e23", 0x1.fe185ca57c517p+78}, ExactCase{L"1e23", 0x1.52d02c7e14af6p+76},
        ExactCase{L"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
        ExactCase{L"1.5e+0010", 0x1.bf08eb0000000p+33}, ExactCase{L"1.5e-0010", 0x1.49da7e361ce4cp-33},
        // Past 2^53 the integers are two apart: a tie goes to the even neighbour,
        // anything past it, however far down, to the nearer one.
        ExactCase{L"9007199254740993", 0x1p53}, ExactCase{L"9007199254740995", 0x1.0000000000002p53},
        ExactCase{L"9007199254740993.0000000000000000001", 0x1.0000000000001p53},
        ExactCase{L"9007199254740992.9999999999999999999", 0x1p53},
        ExactCase{kHalfPastOne, 1.0}, ExactCase{kHalfPastOne + L"0000000000000000000000000000001", 0x1.0000000000001p0},
        ExactCase{kHalfPastOne.substr(0, kHalfPastOne.size() - 1) + L"4999999999999", 1.0},
        // The top of the range: a tie with 2^1024 rounds to it, and that is too large.
        ExactCase{L"1.7976931348623157e308", kLargest}, ExactCase{L"1.7976931348623158e308", kLargest},
        ExactCase{kHalfPastLargest, kInf},
        ExactCase{kHalfPastLargest.substr(0, kHalfPastLargest.size() - 1) + L"1", kLargest},
        ExactCase{kHalfPastLargest + L".000000000001", kInf}, ExactCase{L"8.98846567431158e307", 0x1p1023},
        // The bottom: normal, subnormal, and the tie between zero and the least subnormal.
        ExactCase{L"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        ExactCase{L"2.2250738585072012e-308", 0x1p-1022}, ExactCase{L"2.2250738585072014e-308", 0x1p-1022},
        ExactCase{L"4.9406564584124654e-324", 0x1p-1074}, ExactCase{L"4.9406564584124654e-325", 0.0},
        ExactCase{L"2.4703282292062328e-324", 0x1p-1074}, ExactCase{L"3e-324", 0x1p-1074},
        ExactCase{L"7.4e-324", 0x1p-1074}, ExactCase{L"7.5e-324", 0x1p-1073}, ExactCase{L"1e-323", 0x1p-1073},
        ExactCase{kHalfLeastSubnormal + L"e-324", 0.0},
        ExactCase{kHalfLeastSubnormal + L"000000000000000001e-324", 0x1p-1074},
        // Zeros in front, and exponents that take them back.
        ExactCase{L"0000000000000000000000000000000001.5", 1.5},
        ExactCase{L"0.0000000000000000000000000000000000000000000000000012e50", 0x1.eb851eb851eb8p-4},
        ExactCase{L"-0", -0.0}, ExactCase{L"-0.0e5", -0.0}, ExactCase{L"0e-99999999", 0.0},
        // A sign before no number is no sign: the zero is positive.
        ExactCase{L"-x", 0.0}, ExactCase{L"-.", 0.0}, ExactCase{L"-in", 0.0}, ExactCase{L"- 5", 0.0},
        ExactCase{L"1e-9999999999999999999999", 0.0}, ExactCase{L"0.0000001e+9999999", kInf},
        // Hexadecimal: ties, the bottom and the top, exponents, many digits.
        ExactCase{L"0x1.fffffffffffff8p0", 2.0}, ExactCase{L"0x1.fffffffffffff7ffffffffp0", 0x1.fffffffffffffp0},
        ExactCase{L"0x1.00000000000008p0", 1.0}, ExactCase{L"0x1.00000000000018p0", 0x1.0000000000002p0},
        ExactCase{L"0x1.000000000000080000000000001p0", 0x1.0000000000001p0},
        ExactCase{L"0x1p-1074", 0x1p-1074}, ExactCase{L"0x1p-1075", 0.0},
        ExactCase{L"0x1.0000000001p-1075", 0x1p-1074}, ExactCase{L"0x3p-1076", 0x1p-1074},
        ExactCase{L"0x1p1023", 0x1p1023}, ExactCase{L"0x1p1024", kInf},
        ExactCase{L"0x1.fffffffffffffp1023", kLargest}, ExactCase{L"0x1.fffffffffffff8p1023", kInf},
        ExactCase{L"0x1P-2", 0.25}, ExactCase{L"0x10p-4", 1.0}, ExactCase{L"0x1p", 1.0}, ExactCase{L"0x1p+", 1.0},
        ExactCase{L"0xABCDEFp0", 11259375.0}, ExactCase{L"0x123456789abcdef0123456789p0", 0x1.23456789abcdfp+96},
        ExactCase{L"0x.00000000000000000000001p0", 0x1p-92}, ExactCase{L"0x0000000000000000001.8p1", 3.0},
        // What only begins a special value.
        ExactCase{L"in", 0.0}, ExactCase{L"infinityx", kInf}, ExactCase{L"nanx", std::nan("")},
        ExactCase{L"nan(", std::nan("")},
        // The longest texts: every digit counts, however many there are.
        ExactCase{L"1" + Repeat(L"0", kLong) + L"e-" + std::to_wstring(kLong), 1.0},
        ExactCase{L"0." + Repeat(L"0", kLong) + L"1e" + std::to_wstring(kLong + 1), 1.0},
        ExactCase{kHalfPastOne + Repeat(L"0", kLong), 1.0},
        ExactCase{kHalfPastOne + Repeat(L"0", kLong) + L"1", 0x1.0000000000001p0},
        ExactCase{kHalfLeastSubnormal + Repeat(L"0", kLong) + L"1e-324", 0x1p-1074},
        ExactCase{Repeat(L"9", kLong), kInf}, ExactCase{L"0." + Repeat(L"9", kLong), 1.0},
        ExactCase{L"0." + Repeat(L"0", kLong) + L"1", 0.0}, ExactCase{Repeat(L"1234567890", kLong / 10) + L"e-99990", 0x1.26580b487e6b7p+30},
        ExactCase{L"0x1" + Repeat(L"0", kLong) + L"p-" + std::to_wstring(4 * kLong), 1.0},
        ExactCase{L"0x1.00000000000008" + Repeat(L"0", kLong) + L"1p0", 0x1.0000000000001p0},
        ExactCase{L"0x1.00000000000008" + Repeat(L"0", kLong) + L"p0", 1.0}};
}

INSTANTIATE_TEST_SUITE_P(Rounding, ReadVersionNumberExactly, ::testing::ValuesIn(ExactCases()));

#if defined(__GLIBC__)
// glibc's wcstod in the classic locale, which rounds correctly, is the
// reference the rows above were written against. Here it is asked again for
// every row, and for texts made at random (from a fixed seed: the same texts
// every run) where rounding is decided: a double's shortest and longer
// spellings, the exact tie between it and the next double up, and texts just
// under and just over the tie, in decimal and in hexadecimal; and decimal texts
// of random digits and exponents.

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

template <typename... Args>
std::string Format(const char* format, Args... args) {
    std::vector<char> text(1200);
    const int length = std::snprintf(text.data(), text.size(), format, args...);
    text.resize(length + 1);
    std::snprintf(text.data(), text.size(), format, args...);
    return text.data();
}

// Texts around the doubles that a 64-bit pattern picks: every exponent, or
// (for every other double) one within 2^+-64 of 1, where version numbers lie.
std::vector<std::wstring> TextsAroundTies(size_t doubles) {
    std::mt19937_64 random(35);
    std::vector<std::wstring> texts;
    while (doubles > 0) {
        uint64_t bits = random() & ~(uint64_t{1} << 63);
        if (doubles % 2) bits = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023 - 64 + random() % 129} << 52);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        const double up = std::nextafter(value, kInf);
        if (!std::isfinite(up)) continue;
        --doubles;
        // Exact in a long double: 64 bits of mantissa, and the range of a double's exponents and more.
        const long double tie = (static_cast<long double>(value) + up) / 2;
        for (const char* format : {"%.17g", "%.16g", "%.40e", "%a"}) texts.push_back(Widen(Format(format, value)));
        // Every digit of the tie (a double's needs fewer than 800), then one
        // unit less at its last non-zero digit, then a digit more past them all.
        const std::string exact = Format("%.800Le", tie);
        const size_t e = exact.find('e');
        std::string under = exact;
        --under[under.find_last_not_of('0', e - 1)];
        texts.push_back(Widen(exact));
        texts.push_back(Widen(under));
        texts.push_back(Widen(exact.substr(0, e) + "1" + exact.substr(e)));
        const std::string hex = Format("%La", tie);
        const size_t p = hex.find('p');
        texts.push_back(Widen(hex));
        texts.push_back(Widen(hex.substr(0, p) + (hex.find('.') == std::string::npos ? ".1" : "1") + hex.substr(p)));
        std::string digits;
        for (size_t n = 1 + random() % 40; n > 0; --n) digits += static_cast<char>('0' + random() % 10);
        digits.insert(random() % (digits.size() + 1), ".");
        texts.push_back(Widen(digits + "e" + std::to_string(static_cast<int>(random() % 801) - 400)));
    }
    return texts;
}

TEST(ReadVersionNumber, ReadsAsGlibcWcstodInTheClassicLocale) {
    const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(classic, locale_t{});
    std::vector<std::wstring> texts = TextsAroundTies(1500);
    for (const ExactCase& c : ExactCases()) texts.push_back(c.text);
    size_t differing = 0;
    for (const std::wstring& text : texts) {
        const ::testing::AssertionResult same =
            SameDouble(wcstod_l(text.c_str(), nullptr, classic), ReadVersionNumber(text));
        if (!same && ++differing <= 10) ADD_FAILURE() << ExactCase{text, 0.0} << ": " << same.message();
    }
    freelocale(classic);
    EXPECT_EQ(differing, 0u) << "of " << texts.size() << " texts";
    EXPECT_GT(texts.size(), 10000u);
}
#endif

}  // namespace
