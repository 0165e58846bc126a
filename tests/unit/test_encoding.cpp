// The byte and text helpers under the platform layer, one table per family:
// UTF-8 both ways, UTF-16 surrogates both ways, percent escapes, hexadecimal
// digits, ASCII case, the C library's white space, the decimal readers and
// little-endian fields.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "tests/support/narrow.h"

namespace {

constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;

std::string Hex(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (!out.empty()) out += ' ';
        out += base::UpperHexDigit(value >> 4);
        out += base::UpperHexDigit(value);
    }
    return out;
}

// UTF-8 out, and the percent escapes made of it: every length's first and
// last code point, surrogates, and values past Unicode.

struct Utf8OutCase {
    char32_t codePoint;
    const char* bytes;
    const wchar_t* escaped;
};

std::ostream& operator<<(std::ostream& os, const Utf8OutCase& c) {
    return os << "U+" << std::hex << static_cast<unsigned long>(c.codePoint);
}

class Utf8OutTable : public ::testing::TestWithParam<Utf8OutCase> {};

TEST_P(Utf8OutTable, SpellsTheShortestForm) {
    std::string out = "x";
    base::AppendUtf8(out, GetParam().codePoint);
    EXPECT_EQ(Hex(out), Hex(std::string("x") + GetParam().bytes)) << std::hex << GetParam().codePoint;
}

TEST_P(Utf8OutTable, EscapesEveryUtf8ByteInUpperCase) {
    std::wstring out = L"x";
    base::AppendPercentEncoded(out, GetParam().codePoint);
    EXPECT_EQ(out, std::wstring(L"x") + GetParam().escaped) << std::hex << GetParam().codePoint;
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, Utf8OutTable,
    ::testing::Values(Utf8OutCase{0x20, " ", L"%20"}, Utf8OutCase{0x25, "%", L"%25"}, Utf8OutCase{0x41, "A", L"%41"},
                      Utf8OutCase{0x7F, "\x7F", L"%7F"}, Utf8OutCase{0x80, "\xC2\x80", L"%C2%80"},
                      Utf8OutCase{0xE9, "\xC3\xA9", L"%C3%A9"}, Utf8OutCase{0x7FF, "\xDF\xBF", L"%DF%BF"},
                      Utf8OutCase{0x800, "\xE0\xA0\x80", L"%E0%A0%80"},
                      Utf8OutCase{0x20AC, "\xE2\x82\xAC", L"%E2%82%AC"},
                      Utf8OutCase{0xFFFF, "\xEF\xBF\xBF", L"%EF%BF%BF"},
                      Utf8OutCase{0x10000, "\xF0\x90\x80\x80", L"%F0%90%80%80"},
                      Utf8OutCase{0x1F600, "\xF0\x9F\x98\x80", L"%F0%9F%98%80"},
                      Utf8OutCase{0x10FFFF, "\xF4\x8F\xBF\xBF", L"%F4%8F%BF%BF"},
                      // A lone surrogate keeps its value, spelt in three bytes.
                      Utf8OutCase{0xD800, "\xED\xA0\x80", L"%ED%A0%80"},
                      Utf8OutCase{0xDFFF, "\xED\xBF\xBF", L"%ED%BF%BF"},
                      // Past Unicode: the replacement character.
                      Utf8OutCase{0x110000, "\xEF\xBF\xBD", L"%EF%BF%BD"},
                      Utf8OutCase{0x7FFFFFFF, "\xEF\xBF\xBD", L"%EF%BF%BD"}));

// The zero code point, which a C text in the table above could not hold.
TEST(Utf8Out, TheZeroCodePointIsOneZeroByte) {
    std::string out;
    base::AppendUtf8(out, 0);
    EXPECT_EQ(out, std::string(1, '\0'));
    std::wstring escaped;
    base::AppendPercentEncoded(escaped, 0);
    EXPECT_EQ(escaped, L"%00");
}

// UTF-8 in: what is read, how far, and every way a sequence can be wrong.

struct Utf8InCase {
    const char* name;
    std::string bytes;
    std::optional<char32_t> codePoint;
    size_t consumed;  // when read
};

std::ostream& operator<<(std::ostream& os, const Utf8InCase& c) { return os << c.name; }

class Utf8InTable : public ::testing::TestWithParam<Utf8InCase> {};

TEST_P(Utf8InTable, ReadsOneCharacterOrNothing) {
    const Utf8InCase& c = GetParam();
    const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const auto* const start = p;
    const std::optional<char32_t> read = base::ReadUtf8(p, start + c.bytes.size());
    ASSERT_EQ(read.has_value(), c.codePoint.has_value()) << Hex(c.bytes);
    if (!read) return;
    EXPECT_EQ(*read, *c.codePoint);
    EXPECT_EQ(static_cast<size_t>(p - start), c.consumed);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8InTable,
    ::testing::Values(
        Utf8InCase{"ascii", "A", U'A', 1}, Utf8InCase{"zero", std::string(1, '\0'), 0, 1},
        Utf8InCase{"stops_after_one", "AB", U'A', 1}, Utf8InCase{"two_bytes_lowest", "\xC2\x80", 0x80, 2},
        Utf8InCase{"two_bytes_highest", "\xDF\xBF", 0x7FF, 2},
        Utf8InCase{"three_bytes_lowest", "\xE0\xA0\x80", 0x800, 3},
        Utf8InCase{"three_bytes_highest", "\xEF\xBF\xBF", 0xFFFF, 3},
        Utf8InCase{"four_bytes_lowest", "\xF0\x90\x80\x80", 0x10000, 4},
        Utf8InCase{"four_bytes_highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        Utf8InCase{"stops_after_a_character", "\xC3\xA9\xC3\xA9", 0xE9, 2},
        // Surrogates come back as AppendUtf8 spells them.
        Utf8InCase{"high_surrogate", "\xED\xA0\x80", 0xD800, 3},
        Utf8InCase{"low_surrogate", "\xED\xBF\xBF", 0xDFFF, 3},
        // Overlong forms, a hidden zero among them.
        Utf8InCase{"overlong_zero_two", "\xC0\x80", std::nullopt, 0},
        Utf8InCase{"overlong_slash_two", "\xC1\xBF", std::nullopt, 0},
        Utf8InCase{"overlong_zero_three", "\xE0\x80\x80", std::nullopt, 0},
        Utf8InCase{"overlong_7ff_three", "\xE0\x9F\xBF", std::nullopt, 0},
        Utf8InCase{"overlong_zero_four", "\xF0\x80\x80\x80", std::nullopt, 0},
        Utf8InCase{"overlong_ffff_four", "\xF0\x8F\xBF\xBF", std::nullopt, 0},
        // Past Unicode, and lead bytes no form has.
        Utf8InCase{"past_unicode", "\xF4\x90\x80\x80", std::nullopt, 0},
        Utf8InCase{"lead_f5", "\xF5\x80\x80\x80", std::nullopt, 0},
        Utf8InCase{"lead_f8", "\xF8\x88\x80\x80\x80", std::nullopt, 0},
        Utf8InCase{"lead_ff", "\xFF", std::nullopt, 0},
        // Continuation bytes out of place, and sequences cut short.
        Utf8InCase{"stray_continuation", "\x80", std::nullopt, 0},
        Utf8InCase{"stray_continuation_high", "\xBF" "A", std::nullopt, 0},
        Utf8InCase{"two_cut", "\xC3", std::nullopt, 0}, Utf8InCase{"three_cut", "\xE2\x82", std::nullopt, 0},
        Utf8InCase{"four_cut", "\xF0\x9F\x98", std::nullopt, 0},
        Utf8InCase{"ascii_in_place_of_continuation", "\xC3" "A", std::nullopt, 0},
        Utf8InCase{"lead_in_place_of_continuation", "\xE2\xC3\xA9", std::nullopt, 0},
        Utf8InCase{"empty", "", std::nullopt, 0}),
    [](const ::testing::TestParamInfo<Utf8InCase>& info) { return std::string(info.param.name); });

TEST(Utf8RoundTrip, EveryLengthsEdgesAndTheSurrogatesComeBack) {
    for (const char32_t c : {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000,
                             0xFFFD, 0xFFFF, 0x10000, 0x10FFFF}) {
        std::string bytes;
        base::AppendUtf8(bytes, c);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* const end = p + bytes.size();
        EXPECT_EQ(base::ReadUtf8(p, end), std::optional<char32_t>(c)) << std::hex << c;
        EXPECT_EQ(p, end) << std::hex << c;
    }
}

TEST(Utf8Text, WholeTextOrNothing) {
    EXPECT_EQ(base::WideFromUtf8Bytes("abc\xC3\xA9\xF0\x9F\x98\x80"), std::optional<std::wstring>(L"abc\u00e9\U0001F600"));
    EXPECT_EQ(base::WideFromUtf8Bytes(""), std::optional<std::wstring>(L""));
    const std::optional<std::wstring> lone = base::WideFromUtf8Bytes("a\xED\xA0\x80");
    ASSERT_TRUE(lone.has_value());
    ASSERT_EQ(lone->size(), 2u);
    EXPECT_EQ(static_cast<char32_t>((*lone)[1]), char32_t{0xD800}) << "a lone surrogate comes back";
    // One bad character anywhere refuses the whole text.
    for (const char* bad : {"abc\xC3", "\x80" "abc", "a\xC0\x80" "b", "a\xF4\x90\x80\x80", "ab\xFF"})
        EXPECT_EQ(base::WideFromUtf8Bytes(bad), std::nullopt) << Hex(bad);
}

// The two choices a reader makes, each way: a surrogate read back or refused,
// whole or as the start the end cut off; and only a start is left out.
TEST(Utf8Text, SurrogatesAndACutEndAsTheReaderChooses) {
    using base::Utf8End;
    using base::Utf8Surrogates;
    const struct {
        const char* bytes;
        Utf8Surrogates surrogates;
        Utf8End end;
        std::optional<size_t> characters;  // nothing: refused
    } cases[] = {
        {"a\xED\xA0\x80", Utf8Surrogates::kReadBack, Utf8End::kWhole, 2},
        {"a\xED\xA0\x80", Utf8Surrogates::kRefused, Utf8End::kWhole, std::nullopt},
        {"a\xED\xA0\x80", Utf8Surrogates::kRefused, Utf8End::kMayBeCut, std::nullopt},
        {"a\xED\x9F\xBF", Utf8Surrogates::kRefused, Utf8End::kWhole, 2},
        {"a\xED\xA0", Utf8Surrogates::kReadBack, Utf8End::kMayBeCut, 1},
        {"a\xED\xA0", Utf8Surrogates::kRefused, Utf8End::kMayBeCut, std::nullopt},
        {"a\xED", Utf8Surrogates::kRefused, Utf8End::kMayBeCut, 1},
        {"a\xED\xA0", Utf8Surrogates::kReadBack, Utf8End::kWhole, std::nullopt},
        {"a\xF0\x9F\x98", Utf8Surrogates::kReadBack, Utf8End::kMayBeCut, 1},
        {"a\xF0\x9F\x98", Utf8Surrogates::kReadBack, Utf8End::kWhole, std::nullopt},
        {"\xC3\xA9\x80", Utf8Surrogates::kReadBack, Utf8End::kMayBeCut, std::nullopt},
        {"\xC3" "a", Utf8Surrogates::kReadBack, Utf8End::kMayBeCut, std::nullopt},
        {"\xE2\x82" "a", Utf8Surrogates::kReadBack, Utf8End::kMayBeCut, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> text = base::WideFromUtf8Bytes(c.bytes, c.surrogates, c.end);
        const std::string row = Hex(c.bytes) + (c.surrogates == Utf8Surrogates::kRefused ? " refusing" : " reading") +
                                " surrogates, " + (c.end == Utf8End::kMayBeCut ? "maybe cut" : "whole");
        ASSERT_EQ(text.has_value(), c.characters.has_value()) << row;
        if (text) {
            EXPECT_EQ(text->size(), *c.characters) << row;
        }
    }
}

// UTF-16: pairs made and read, and every surrogate that has no partner.

struct Utf16OutCase {
    char32_t codePoint;
    std::u16string units;
};

std::ostream& operator<<(std::ostream& os, const Utf16OutCase& c) {
    return os << "U+" << std::hex << static_cast<unsigned long>(c.codePoint);
}

class Utf16OutTable : public ::testing::TestWithParam<Utf16OutCase> {};

TEST_P(Utf16OutTable, PairsOnlyTheSupplementaryPlanes) {
    const base::Utf16Units spelt = base::ToUtf16Units(GetParam().codePoint);
    EXPECT_EQ(std::u16string(spelt.unit, spelt.count), GetParam().units) << std::hex << GetParam().codePoint;
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, Utf16OutTable,
    ::testing::Values(Utf16OutCase{0x41, u"A"}, Utf16OutCase{0xD7FF, {0xD7FF}}, Utf16OutCase{0xD800, {0xD800}},
                      Utf16OutCase{0xFFFF, {0xFFFF}}, Utf16OutCase{0x10000, {0xD800, 0xDC00}},
                      Utf16OutCase{0x1F600, {0xD83D, 0xDE00}}, Utf16OutCase{0x10FFFF, {0xDBFF, 0xDFFF}},
                      // Past Unicode: the low 16 bits, as a plain cast keeps them.
                      Utf16OutCase{0x110041, {0x0041}}));

struct Utf16InCase {
    const char* name;
    std::u16string units;
    std::vector<char32_t> codePoints;
};

std::ostream& operator<<(std::ostream& os, const Utf16InCase& c) { return os << c.name; }

class Utf16InTable : public ::testing::TestWithParam<Utf16InCase> {};

TEST_P(Utf16InTable, PairsBecomeOneCodePointLoneSurrogatesTheReplacement) {
    const Utf16InCase& c = GetParam();
    std::vector<char32_t> read;
    for (size_t i = 0; i < c.units.size();) read.push_back(base::ReadUtf16(c.units.data(), c.units.size(), i));
    EXPECT_EQ(read, c.codePoints);
}

INSTANTIATE_TEST_SUITE_P(
    Units, Utf16InTable,
    ::testing::Values(
        Utf16InCase{"plain", u"Ab", {U'A', U'b'}}, Utf16InCase{"pair", {0xD83D, 0xDE00}, {0x1F600}},
        Utf16InCase{"pair_between", {u'a', 0xDBFF, 0xDFFF, u'b'}, {U'a', 0x10FFFF, U'b'}},
        Utf16InCase{"high_at_the_end", {u'a', 0xD800}, {U'a', 0xFFFD}},
        Utf16InCase{"high_before_a_letter", {0xD800, u'a'}, {0xFFFD, U'a'}},
        Utf16InCase{"two_highs", {0xD800, 0xD800, 0xDC00}, {0xFFFD, 0x10000}},
        Utf16InCase{"low_alone", {0xDC00, u'a'}, {0xFFFD, U'a'}},
        Utf16InCase{"pair_reversed", {0xDC00, 0xD800}, {0xFFFD, 0xFFFD}},
        Utf16InCase{"edges_outside", {0xD7FF, 0xE000}, {0xD7FF, 0xE000}}),
    [](const ::testing::TestParamInfo<Utf16InCase>& info) { return std::string(info.param.name); });

TEST(Utf16InWideUnits, ValuesPastUnicodeAreTheReplacement) {
    const std::u32string units = {0x110000, U'a', 0xD800, 0xDC00};
    size_t i = 0;
    EXPECT_EQ(base::ReadUtf16(units.data(), units.size(), i), char32_t{0xFFFD});
    EXPECT_EQ(base::ReadUtf16(units.data(), units.size(), i), U'a');
    EXPECT_EQ(base::ReadUtf16(units.data(), units.size(), i), char32_t{0x10000});
    EXPECT_EQ(i, units.size());
}

TEST(Utf16Wide, WideTextAndUtf16UnitsBothWays) {
    EXPECT_EQ(base::Utf16FromWide(L"a\u00e9\u20ac\U0001F600"), u"a\u00e9\u20ac\U0001F600");
    EXPECT_EQ(base::Utf16FromWide(L""), u"");
    const std::u16string units = u"a\u00e9\U0001F600";
    EXPECT_EQ(base::WideFromUtf16(units.data(), units.size()), L"a\u00e9\U0001F600");
    // Only as many units as given: a pair cut in half is a lone surrogate.
    const std::wstring cut = base::WideFromUtf16(units.data(), units.size() - 1);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(static_cast<char32_t>(cut[2]), kWideIsUtf16 ? char32_t{0xD83D} : char32_t{0xFFFD});
    const std::u16string lone = {0xDC00};
    EXPECT_EQ(static_cast<char32_t>(base::WideFromUtf16(lone.data(), 1).at(0)),
              kWideIsUtf16 ? char32_t{0xDC00} : char32_t{0xFFFD});
}

// Hexadecimal digits.

TEST(HexDigits, BothCasesAndNothingBeside) {
    const struct {
        char32_t c;
        std::optional<unsigned> value;
    } cases[] = {{U'0', 0u},  {U'9', 9u},  {U'a', 10u}, {U'f', 15u}, {U'A', 10u},
                 {U'F', 15u}, {U'/', {}},  {U':', {}},  {U'@', {}},  {U'G', {}},
                 {U'`', {}},  {U'g', {}},  {0xFF10, {}}, {0x130, {}}, {U' ', {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(base::HexDigitValue(c.c), c.value) << std::hex << c.c;
        EXPECT_EQ(base::HexDigitValue(static_cast<wchar_t>(c.c)), c.value) << std::hex << c.c;
        EXPECT_EQ(base::IsHexDigit(c.c), c.value.has_value()) << std::hex << c.c;
    }
    const std::string digits = "0123456789ABCDEF";
    for (unsigned v = 0; v < 16; ++v) {
        EXPECT_EQ(base::UpperHexDigit(v), digits[v]);
        EXPECT_EQ(base::UpperHexDigit(v + 0x30), digits[v]) << "only the low four bits count";
    }
}

// ASCII case and white space, whatever the locale says of other characters.

TEST(AsciiCase, OnlyTheAsciiCapitalsChange) {
    const struct {
        wchar_t in;
        wchar_t out;
    } cases[] = {{L'A', L'a'}, {L'M', L'm'}, {L'Z', L'z'}, {L'a', L'a'}, {L'z', L'z'},
                 {L'@', L'@'}, {L'[', L'['}, {L'0', L'0'}, {0xC0, 0xC0}, {0x130, 0x130}, {0xFF21, 0xFF21}};
    for (const auto& c : cases) {
        EXPECT_EQ(base::AsciiLower(c.in), c.out) << std::hex << static_cast<unsigned>(c.in);
        if (c.in < 0x80) {
            EXPECT_EQ(base::AsciiLower(static_cast<char>(c.in)), static_cast<char>(c.out));
        }
    }
    EXPECT_EQ(base::AsciiLower(static_cast<char>(0xC0)), static_cast<char>(0xC0));
}

TEST(CSpace, TheSixOfTheCLocale) {
    for (const char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r'}) {
        EXPECT_TRUE(base::IsCSpace(c)) << std::hex << c;
        EXPECT_TRUE(base::IsCSpace(static_cast<char>(c))) << std::hex << c;
        EXPECT_TRUE(base::IsCSpace(static_cast<wchar_t>(c))) << std::hex << c;
    }
    for (const char32_t c : {0x00, 0x08, 0x0E, 0x1C, 0x1F, 0x21, 0x85, 0xA0, 0x2003, 0x3000})
        EXPECT_FALSE(base::IsCSpace(c)) << std::hex << c;
    EXPECT_FALSE(base::IsCSpace(static_cast<char>(0xA0)));
}

// Decimal readers: digits alone, and atoi's reading with its sign.

struct DecimalCase {
    const char* text;
    long long value;
    size_t consumed;
};

std::ostream& operator<<(std::ostream& os, const DecimalCase& c) {
    return os << '"' << rig::Printable(std::string(c.text)) << '"';
}

// Reads the case's text with `read`, in narrow and in wide text alike.
template <typename Reader>
void ExpectReads(const DecimalCase& c, Reader read) {
    const std::string text = c.text;
    const char* p = text.data();
    EXPECT_EQ(read(p, text.data() + text.size()), c.value);
    EXPECT_EQ(static_cast<size_t>(p - text.data()), c.consumed);
    const std::wstring wide(text.begin(), text.end());
    const wchar_t* w = wide.data();
    EXPECT_EQ(read(w, wide.data() + wide.size()), c.value);
    EXPECT_EQ(static_cast<size_t>(w - wide.data()), c.consumed);
}

class DigitsTable : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DigitsTable, ReadsDigitsOnlyAndSaturates) {
    ExpectReads(GetParam(), [](auto*& p, auto* end) { return base::ReadDecimalDigits(p, end); });
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DigitsTable,
    ::testing::Values(DecimalCase{"0", 0, 1}, DecimalCase{"42", 42, 2}, DecimalCase{"007", 7, 3},
                      DecimalCase{"12ab", 12, 2}, DecimalCase{"", 0, 0}, DecimalCase{"x1", 0, 0},
                      DecimalCase{" 1", 0, 0}, DecimalCase{"+1", 0, 0}, DecimalCase{"-1", 0, 0},
                      DecimalCase{"9223372036854775807", LLONG_MAX, 19},
                      DecimalCase{"9223372036854775808", LLONG_MAX, 19},
                      DecimalCase{"99999999999999999999999", LLONG_MAX, 23},
                      DecimalCase{"922337203685477580", 922337203685477580LL, 18}));

class SignedTable : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(SignedTable, ReadsAsAtoiAndSaturatesWithItsSign) {
    ExpectReads(GetParam(), [](auto*& p, auto* end) { return base::ReadSignedDecimal(p, end); });
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SignedTable,
    ::testing::Values(DecimalCase{"42", 42, 2}, DecimalCase{"-7x", -7, 2}, DecimalCase{"+7", 7, 2},
                      DecimalCase{" \t\n\v\f\r12", 12, 8}, DecimalCase{"  -0", 0, 4}, DecimalCase{"", 0, 0},
                      DecimalCase{"   ", 0, 3}, DecimalCase{"+", 0, 1}, DecimalCase{"-", 0, 1},
                      DecimalCase{"+-3", 0, 1}, DecimalCase{"--3", 0, 1}, DecimalCase{"- 3", 0, 1},
                      DecimalCase{"1 2", 1, 1}, DecimalCase{"x12", 0, 0},
                      DecimalCase{"9223372036854775807", LLONG_MAX, 19},
                      DecimalCase{"99999999999999999999", LLONG_MAX, 20},
                      DecimalCase{"-9223372036854775807", -LLONG_MAX, 20},
                      DecimalCase{"-99999999999999999999", -LLONG_MAX, 21}));

TEST(SignedDecimal, StopsAtTheEndItIsGiven) {
    const std::string text = "  -12345";
    const char* p = text.data();
    EXPECT_EQ(base::ReadSignedDecimal(p, text.data() + 5), -12);
    EXPECT_EQ(p, text.data() + 5);
    p = text.data();
    EXPECT_EQ(base::ReadSignedDecimal(p, text.data() + 2), 0);
    EXPECT_EQ(p, text.data() + 2);
}

// Little-endian fields.

TEST(LittleEndian, LowByteFirstWhateverTheHost) {
    const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0xFF, 0xFF, 0x00, 0x80};
    EXPECT_EQ(base::ReadLe16(bytes), 0x1234);
    EXPECT_EQ(base::ReadLe16(bytes + 4), 0xFFFF);
    EXPECT_EQ(base::ReadLe16(bytes + 6), 0x8000);
    EXPECT_EQ(base::ReadLe32(bytes), 0x56781234u);
    EXPECT_EQ(base::ReadLe32(bytes + 4), 0x8000FFFFu);

    uint8_t written[3] = {0xAA, 0xAA, 0xAA};
    base::WriteLe16(written, 0xBEEF);
    EXPECT_EQ(written[0], 0xEF);
    EXPECT_EQ(written[1], 0xBE);
    EXPECT_EQ(written[2], 0xAA) << "two bytes only";
    EXPECT_EQ(base::ReadLe16(written), 0xBEEF);
}

}  // namespace
