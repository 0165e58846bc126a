// String class operations and the field functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/mfc/stdstring.h"

namespace {

using W = CStdStr<wchar_t>;

// Pins the edge behaviour of CStdStr and of the two functions that cut text at a separator.
// GetStringField picks one field by index and SplitString fills a list with all of them; both trim
// white space around a field, and they differ in how an absent field shows. The remaining tests
// cover the class itself: clamped substrings, trimming, replacing, case and searching. Most checks
// are table rows, so a new edge case is usually one more row.
struct FieldCase {
    const wchar_t* text;
    int index;
    char separator;
    const wchar_t* expected;
};

// Indexes count from 0, and a negative index or one past the last field gives an empty string. The
// caller therefore can't tell a missing field from an empty one: "a|b|" gives the same for index
// 2, which exists, and index 3, which doesn't.
const FieldCase kFieldCases[] = {
    {L"OK|x|url", 0, '|', L"OK"},
    {L"OK|x|url", 2, '|', L"url"},
    {L"OK|x|url", 3, '|', L""},
    {L"6 , 1", 1, ',', L"1"},
    {L" 6 , 1 ", 0, ',', L"6"},
    {L"a||b", 1, '|', L""},
    {L"a||b", 2, '|', L"b"},
    {L"a|b|", 2, '|', L""},
    {L"a|b|", 3, '|', L""},
    {L"abc", 0, '|', L"abc"},
    {L"abc", 1, '|', L""},
    {L"abc", -1, '|', L""},
    {L"a|b", -5, '|', L""},
    {L"", 0, '|', L""},
    {L"", 1, '|', L""},
    {L"5.2.0.114", 3, '.', L"114"},
    {L"|", 0, '|', L""},
    {L"|", 1, '|', L""},
    {L"\t x \r\n|y", 0, '|', L"x"},
    {L"a,b|c,d", 1, ',', L"b|c"},
};

TEST(GetStringField, Table) {
    for (const auto& c : kFieldCases) {
        EXPECT_EQ(GetStringField(c.text, c.index, c.separator), std::wstring(c.expected))
            << "text '" << std::wstring(c.text).size() << " chars' index " << c.index;
    }
}

struct SplitCase {
    const wchar_t* text;
    char separator;
    std::vector<std::wstring> expected;
};

// Empty text gives an empty list, while text of blanks gives one empty field. A trailing separator
// opens one more field, so "a|b|" splits into three.
TEST(SplitString, Table) {
    const SplitCase cases[] = {
        {L"5.2.0.114", '.', {L"5", L"2", L"0", L"114"}},
        {L"a|b|", '|', {L"a", L"b", L""}},
        {L"|", '|', {L"", L""}},
        {L"  ", '|', {L""}},
        {L"", '|', {}},
        {L" 5 , 1 ", ',', {L"5", L"1"}},
        {L"single", '.', {L"single"}},
    };
    for (const auto& c : cases) {
        // The list starts with two leftovers to prove that SplitString replaces the contents
        // instead of appending, even for empty text.
        std::vector<CStdStr<wchar_t>> list = {L"left", L"over"};
        SplitString(c.text, list, c.separator);
        // The size has to match before the loop below indexes the expected fields, so a mismatch
        // ends the test here.
        ASSERT_EQ(list.size(), c.expected.size()) << "splitting '" << c.text << "'";
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], c.expected[i]);
    }
}

struct ClampCase {
    const char* what;
    W result;
    const wchar_t* expected;
};

// Positions and counts out of range are clamped, where std::wstring::substr would throw for a
// start past the end. A negative start becomes 0 without shortening the count: Mid(-3, 2) gives
// "ab", not an empty string.
TEST(CStdStr, ClampsPositionsAndCounts) {
    const W s = L"abcdef";
    const ClampCase cases[] = {
        {"Mid(2,100)", s.Mid(2, 100), L"cdef"},
        {"Mid(7,1)", s.Mid(7, 1), L""},
        {"Mid(6,1)", s.Mid(6, 1), L""},
        {"Mid(-3,2)", s.Mid(-3, 2), L"ab"},
        {"Mid(1,-2)", s.Mid(1, -2), L""},
        {"Mid(0,6)", s.Mid(0, 6), L"abcdef"},
        {"Mid(3)", s.Mid(3), L"def"},
        {"Left(-1)", s.Left(-1), L""},
        {"Left(2)", s.Left(2), L"ab"},
        {"Left(99)", s.Left(99), L"abcdef"},
        {"Right(10) of abc", W(L"abc").Right(10), L"abc"},
        {"Right(2)", s.Right(2), L"ef"},
        {"Right(-4)", s.Right(-4), L""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, std::wstring(c.expected)) << c.what;

    // The narrow instantiation has to clamp in the same way as the wide one.
    const CStdStr<char> narrow = "abcdef";
    EXPECT_EQ(narrow.Mid(2, 100), "cdef");
    EXPECT_EQ(narrow.Mid(-3, 2), "ab");
    EXPECT_EQ(narrow.Mid(9, 2), "");
}

TEST(CStdStr, TrimsWhiteSpaceAndCharacters) {
    W s = L" \t\r\n x y \v\f";
    // Each trim runs on its own temporary copy, so both checks start from the full text with
    // blanks at either end.
    EXPECT_EQ(W(s).TrimLeft(), L"x y \v\f");
    EXPECT_EQ(W(s).TrimRight(), L" \t\r\n x y");

    EXPECT_EQ(W(L"C:\\tmp//").TrimRight(L'/'), L"C:\\tmp");
    EXPECT_EQ(W(L"///").TrimRight(L'/'), L"");
    EXPECT_EQ(W(L"C:\\tmp// ").TrimRight(L'/'), L"C:\\tmp// ") << "a trailing blank stops it";
    EXPECT_EQ(W(L"a\\\\").TrimRight(L'/'), L"a\\\\") << "only the given character goes";
}

TEST(CStdStr, ReplaceCountsAndCaseMapping) {
    W version = L"5, 2, 3, 4";
    // The result is the number of characters replaced, here three commas; the blanks after them
    // stay, so the text keeps its length.
    EXPECT_EQ(version.Replace(L',', L'.'), 3);
    EXPECT_EQ(version, L"5. 2. 3. 4");
    EXPECT_EQ(W(L"none").Replace(L',', L'.'), 0);

    EXPECT_EQ(W(L"AcmeVlq").MakeLower(), L"acmevlq");
    EXPECT_EQ(W(L"acme").MakeUpper(), L"ACME");
}

TEST(CStdStr, CompareNoCase) {
    for (const wchar_t* same : {L"ok", L"Ok", L"OK", L"oK"}) EXPECT_EQ(W(same).CompareNoCase(L"OK"), 0) << same;
    EXPECT_NE(W(L"OK ").CompareNoCase(L"OK"), 0);
    EXPECT_NE(W(L"O").CompareNoCase(L"OK"), 0);
    EXPECT_NE(W(L"OKAY").CompareNoCase(L"OK"), 0);
    EXPECT_NE(W(L"").CompareNoCase(L"OK"), 0);
    // By character code "a" (97) comes after "B" (66), so a negative result shows that the order
    // ignores case too, not only equality.
    EXPECT_LT(W(L"a").CompareNoCase(L"B"), 0);
    EXPECT_GT(W(L"c").CompareNoCase(L"B"), 0);
    // Only ASCII letters fold in the classic locale.
    EXPECT_NE(W(L"\u00C9").CompareNoCase(L"\u00E9"), 0);
}

TEST(CStdStr, FindGivesSignedPositions) {
    const W s = L"xVLQDownloaderyVLQDownloader";
    EXPECT_EQ(s.Find(L"VLQDownloader"), 1);
    // The search starts at position 2, past the match at 1. The word has 13 characters, so the "y"
    // stands at 14 and the second match at 15.
    EXPECT_EQ(s.Find(L"VLQDownloader", 2), 15);
    EXPECT_EQ(s.Find(L"missing"), -1);
    EXPECT_EQ(s.Find(L'y'), 14);
}

}  // namespace
