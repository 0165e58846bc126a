// The pieces of the update-info fetch that need no network: the
// cache-defeating URL, the request target and the body's decoding.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/narrow.h"
#include "update/updatefetch.h"

namespace {

using rig::Narrow;

// Runs the three string functions on fixed inputs and compares the results with values written by
// hand. The URL test cannot know the time in advance, so it takes the number back out of the
// composed URL and holds it against the clock read just before and just after. The decoder is
// driven by a table whose rows pair raw bytes, and the way the transfer ended, with the expected
// text or a refusal. No state passes from one test to another.
constexpr HttpBodyEnd kBrokeOff = HttpBodyEnd::kBrokeOff;

// The number after "?p=" in a composed URL, or -1.
long long TimeParameter(const std::wstring& url, const std::wstring& prefix) {
    // A URL shorter than the prefix compares unequal here, so the substr below cannot start past
    // the end and throw.
    if (url.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::wstring rest = url.substr(prefix.size());
    // The rest must be digits to the end: "17" gives 17, while "" and "17&x" give -1. Left to
    // itself, stoll would throw on the first and read 17 from the second.
    if (rest.empty() || rest.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
    return std::stoll(rest);
}

TEST(MakeNoCacheURL, AppendsTheCurrentTimeInSeconds) {
    // A URL that already has a query still gets a second "?p=", and an empty one becomes just
    // "?p=" and the number. The last holds printf conversions, which must come through as plain
    // text.
    for (const wchar_t* url : {L"http://update.test/a/info.ini", L"http://h/a/info.ini?x=1", L"", L"%s %d 100%"}) {
        const long long before = std::time(nullptr);
        const std::wstring composed = MakeNoCacheURL(url);
        const long long after = std::time(nullptr);
        const long long p = TimeParameter(composed, std::wstring(url) + L"?p=");
        // The clock may tick while the URL is composed, so the number is held between two
        // readings. A malformed URL gives -1, which fails here.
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
    // The shape that results when "?p=17" is added to a URL that already had the query "x=1".
    EXPECT_EQ(MakeRequestTarget(L"/a/info.ini", L"x=1?p=17"), L"/a/info.ini?x=1?p=17");
    EXPECT_EQ(MakeRequestTarget(L"/a/info.ini", L""), L"/a/info.ini?");
    // An empty path becomes "/", while an empty query above still leaves its question mark.
    EXPECT_EQ(MakeRequestTarget(L"", L"p=17"), L"/?p=17");
}

struct BodyCase {
    const char* name;
    std::string body;
    bool ok;
    std::wstring text;
    // Rows that leave this out describe a transfer that ended properly.
    HttpBodyEnd end = HttpBodyEnd::kWhole;
};

std::ostream& operator<<(std::ostream& os, const BodyCase& c) { return os << c.name; }

class DecodeBodyTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(DecodeBodyTable, DecodesStrictUtf8) {
    const BodyCase& c = GetParam();
    const std::optional<std::wstring> text = DecodeUpdateInfoBody(c.body, c.end);
    // Checked apart from the text because value_or makes a refusal look like an empty body: the
    // "empty" row is accepted, "latin1" is refused, and both compare equal to L"" below.
    EXPECT_EQ(text.has_value(), c.ok);
    EXPECT_EQ(text.value_or(L""), c.text);
}

// A cut is forgiven only if more bytes could have completed the character: "a\xe0\xa0" gives "a",
// but "a\xe0\x9f" is refused, since E0 9F could only begin an overlong form. The size cap holds
// for both endings: kUpdateInfoMaxBytes bytes pass and one more fails. The literal "a\x80" "b" is
// split because the hexadecimal escape would otherwise take in the b.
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
        // A body that broke off keeps its text up to the last whole character;
        // whatever else is not UTF-8 still empties it.
        BodyCase{"broke_off_in_two_byte_form", "VersionNumber=5.2\xc5", true, L"VersionNumber=5.2", kBrokeOff},
        BodyCase{"broke_off_in_three_byte_form", "a\xe2\x82", true, L"a", kBrokeOff},
        BodyCase{"broke_off_after_its_lead", "a\xe2", true, L"a", kBrokeOff},
        BodyCase{"broke_off_in_four_byte_form", "a\xf0\x9f\x98", true, L"a", kBrokeOff},
        BodyCase{"broke_off_in_first_three_byte_form", "a\xe0\xa0", true, L"a", kBrokeOff},
        BodyCase{"broke_off_in_last_code_point", "a\xf4\x8f\xbf", true, L"a", kBrokeOff},
        BodyCase{"broke_off_in_its_only_character", "\xf0\x90", true, L"", kBrokeOff},
        BodyCase{"broke_off_between_characters", "a\xc5\x81", true, L"a\u0141", kBrokeOff},
        BodyCase{"broke_off_inside_after_bad_byte", "Caf\xe9\xc5", false, L"", kBrokeOff},
        BodyCase{"broke_off_after_lone_continuation", "a\x80", false, L"", kBrokeOff},
        BodyCase{"broke_off_after_overlong_lead", "a\xc0", false, L"", kBrokeOff},
        BodyCase{"broke_off_in_overlong_three_byte_form", "a\xe0\x9f", false, L"", kBrokeOff},
        BodyCase{"broke_off_in_encoded_surrogate", "a\xed\xa0", false, L"", kBrokeOff},
        BodyCase{"broke_off_in_overlong_four_byte_form", "a\xf0\x8f", false, L"", kBrokeOff},
        BodyCase{"broke_off_above_unicode", "a\xf4\x90", false, L"", kBrokeOff},
        BodyCase{"broke_off_after_lead_byte_f5", "a\xf5", false, L"", kBrokeOff},
        BodyCase{"broke_off_after_four_continuations", "a\xf0\x9f\x98\x80\x80", false, L"", kBrokeOff},
        BodyCase{"broke_off_above_cap", std::string(kUpdateInfoMaxBytes + 1, 'a'), false, L"", kBrokeOff},
        BodyCase{"at_cap", std::string(kUpdateInfoMaxBytes, 'a'), true, std::wstring(kUpdateInfoMaxBytes, L'a')},
        BodyCase{"above_cap", std::string(kUpdateInfoMaxBytes + 1, 'a'), false, L""}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

}  // namespace
