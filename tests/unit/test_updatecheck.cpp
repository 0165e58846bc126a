// Version comparison, the cache-defeating URL and the pieces of the fetch that
// need no network.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "tests/support/narrow.h"
#include "update/updatecheck.h"
#include "update/updatefetch.h"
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

struct CompareCase {
    const wchar_t* installed;
    const wchar_t* offered;
    bool newer;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c) {
    return os << Narrow(c.installed) << " -> " << Narrow(c.offered);
}

class IsNewerVersionTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(IsNewerVersionTable, ComparesAsDecimalNumbers) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(IsNewerVersion(c.installed, c.offered), c.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IsNewerVersionTable,
    ::testing::Values(
        CompareCase{L"0", L"5.2", true}, CompareCase{L"5.1", L"5.2", true}, CompareCase{L"5.2", L"5.2", false},
        CompareCase{L"5.3", L"5.2", false},
        // Numeric, not field by field.
        CompareCase{L"5.10", L"5.9", true}, CompareCase{L"5.9", L"5.10", false},
        CompareCase{L"2", L"2.0", false}, CompareCase{L"2.0", L"2", false},
        CompareCase{L"5", L"5,2", false}, CompareCase{L"4.9", L"5,2", true},
        // An empty installed version is 0; an offered text that is no number is 0 too.
        CompareCase{L"", L"5.2", true}, CompareCase{L"", L"", false}, CompareCase{L"", L"abc", false},
        CompareCase{L"abc", L"0.1", true}, CompareCase{L"5.2", L"", false},
        CompareCase{L" 5.1", L"  5.2", true}, CompareCase{L"5.2", L"\t5.2", false},
        CompareCase{L"49.9", L"5e1", true}, CompareCase{L"50", L"5e1", false}, CompareCase{L"1e308", L"1e400", true},
        CompareCase{L"1e400", L"1e401", false}, CompareCase{L"1e-400", L"1e-300", true},
        CompareCase{L"0", L"1e-400", false}, CompareCase{L"-1", L"0", true},
        // Not-a-number on either side never compares greater.
        CompareCase{L"nan", L"5.2", false}, CompareCase{L"5.2", L"nan", false}, CompareCase{L"nan", L"nan", false},
        CompareCase{L"nan", L"inf", false}));

// The number after "?p=" in a composed URL, or -1.
long long TimeParameter(const std::wstring& url, const std::wstring& prefix) {
    if (url.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::wstring rest = url.substr(prefix.size());
    if (rest.empty() || rest.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
    return std::stoll(rest);
}

TEST(MakeNoCacheURL, AppendsTheCurrentTimeInSeconds) {
    for (const wchar_t* url : {L"http://update.test/a/info.ini", L"http://h/a/info.ini?x=1", L"", L"%s %d 100%"}) {
        const long long before = std::time(nullptr);
        const std::wstring composed = MakeNoCacheURL(url);
        const long long after = std::time(nullptr);
        const long long p = TimeParameter(composed, std::wstring(url) + L"?p=");
        EXPECT_GE(p, before) << Narrow(composed);
        EXPECT_LE(p, after) << Narrow(composed);
    }
}

TEST(MakeNoCacheURL, KeepsNonAsciiText) {
    const std::wstring url = L"http://update.test/\u0141\u00f3d\u017a/info.ini";
    const std::wstring composed = MakeNoCacheURL(url);
    EXPECT_GT(TimeParameter(composed, url + L"?p="), 0) << Narrow(composed);
}

TEST(MakeRequestTarget, IsPathQuestionMarkQuery) {
    EXPECT_EQ(MakeRequestTarget(L"/a/info.ini", L"p=17"), L"/a/info.ini?p=17");
    EXPECT_EQ(MakeRequestTarget(L"/a/info.ini", L"x=1?p=17"), L"/a/info.ini?x=1?p=17");
    EXPECT_EQ(MakeRequestTarget(L"/a/info.ini", L""), L"/a/info.ini?");
    EXPECT_EQ(MakeRequestTarget(L"", L"p=17"), L"/?p=17");
}

struct BodyCase {
    const char* name;
    std::string body;
    bool ok;
    std::wstring text;
};

std::ostream& operator<<(std::ostream& os, const BodyCase& c) { return os << c.name; }

class DecodeBodyTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(DecodeBodyTable, DecodesStrictUtf8) {
    const BodyCase& c = GetParam();
    std::wstring text = L"left over";
    EXPECT_EQ(DecodeUpdateInfoBody(c.body, text), c.ok);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeBodyTable,
    ::testing::Values(
        BodyCase{"empty", "", true, L""},
        BodyCase{"ascii", "[SETUP]\r\nVersionNumber=5.2\r\n", true, L"[SETUP]\r\nVersionNumber=5.2\r\n"},
        BodyCase{"two_three_four_bytes", "\xc5\x81\xe2\x82\xac\xf0\x9f\x98\x80", true, L"\u0141\u20ac\U0001F600"},
        BodyCase{"byte_order_mark_kept", "\xef\xbb\xbf[SETUP]", true, L"\ufeff[SETUP]"},
        BodyCase{"embedded_nul", std::string("a\0b", 3), true, std::wstring(L"a\0b", 3)},
        BodyCase{"latin1", "Caf\xe9.msi", false, L""},
        BodyCase{"lone_continuation", "a\x80" "b", false, L""},
        BodyCase{"overlong_slash", "\xc0\xaf", false, L""},
        BodyCase{"overlong_nul_three_bytes", "c\xe0\x80\x80", false, L""},
        BodyCase{"overlong_three_bytes", "\xe0\x9f\xbf", false, L""},
        BodyCase{"overlong_four_bytes", "\xf0\x8f\xbf\xbf", false, L""},
        BodyCase{"encoded_surrogate", "ok\xed\xa0\x80", false, L""},
        BodyCase{"encoded_low_surrogate", "\xed\xbf\xbf", false, L""},
        BodyCase{"above_unicode", "\xf4\x90\x80\x80", false, L""},
        BodyCase{"lead_byte_f5", "\xf5\x80\x80\x80", false, L""},
        BodyCase{"lead_byte_ff", "\xff", false, L""},
        // The neighbours of the refused ranges are fine.
        BodyCase{"last_before_surrogates", "\xed\x9f\xbf", true, L"\ud7ff"},
        BodyCase{"first_after_surrogates", "\xee\x80\x80", true, L"\ue000"},
        BodyCase{"first_three_byte_form", "\xe0\xa0\x80", true, L"\u0800"},
        BodyCase{"first_four_byte_form", "\xf0\x90\x80\x80", true, L"\U00010000"},
        BodyCase{"last_code_point", "\xf4\x8f\xbf\xbf", true, L"\U0010FFFF"},
        BodyCase{"cut_sequence_at_end", "VersionNumber=5.2\xc5", false, L""},
        BodyCase{"at_cap", std::string(kUpdateInfoMaxBytes, 'a'), true, std::wstring(kUpdateInfoMaxBytes, L'a')},
        BodyCase{"above_cap", std::string(kUpdateInfoMaxBytes + 1, 'a'), false, L""}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

}  // namespace
