// The update-info parse through its real temporary file, INI reader and OS test
// (this platform reports 64-bit Windows 10.0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/narrow.h"
#include "tests/support/os.h"
#include "tests/support/temp_folder.h"
#include "update/tempinicopy.h"
#include "update/updateinfo.h"
#include "utilities/url.h"

namespace fs = std::filesystem;

namespace {

// Drives the parse end to end, then its helpers one by one. ParseUpdateInfo takes a text and the
// address it came from, goes through a temporary copy, and hands back version, setup URL, banners
// and rotation time; the first table checks these and that the copy is gone. The later tests take
// the steps apart: joining folder and file name, encoding the URL, testing its scheme, reducing
// text to bytes and writing the copy. Tests that may write a copy use a TMPDIR folder of their
// own, and one also switches the home and working folders, which belong to the whole process.
const wchar_t* const kInfoUrl = L"http://dl.tessaloom.example/dl/info/update.ini";

// One text and info URL with what the parse must hand back. A nullptr version and an empty one
// differ: the first stands for a text refused before any value was read, the second for a text
// that was read but names no version.
struct ParseCase {
    const char* name;
    std::wstring text;
    std::wstring url;
    bool ok;
    // True only where the minimum is what stops an otherwise usable update; a row can fail for
    // another reason and have false here.
    bool osTooOld;
    const wchar_t* version;      // nullptr: left as the caller had it
    const wchar_t* downloadUrl;  // checked on success only
    // 60 wherever the text gives no usable time, failed parses included.
    int rotationTime;
    std::vector<std::wstring> banners;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class ParseUpdateInfoTable : public ::testing::TestWithParam<ParseCase> {
protected:
    // GoogleTest builds a new fixture for each row, so the folder starts empty and whatever is
    // found in it afterwards was left by that row's parse.
    rig::TempFolder dir{"TMPDIR"};
};

TEST_P(ParseUpdateInfoTable, GivesTheResultsAndLeavesNoFile) {
    const ParseCase& c = GetParam();
    // Outputs hold stale values first: the parse must reset what it promises to.
    std::wstring version = L"stale";
    std::wstring downloadUrl = L"stale";
    // No row expects -1, so the parse has to set the time even when it fails.
    int rotationTime = -1;
    std::vector<std::wstring> banners{L"stale"};
    // Starts as the opposite of the expected value, so a parse that never writes the flag fails
    // every row, whichever value the row expects.
    bool osTooOld = !c.osTooOld;

    EXPECT_EQ(ParseUpdateInfo(c.text, c.url, version, downloadUrl, rotationTime, banners, osTooOld), c.ok);
    EXPECT_EQ(osTooOld, c.osTooOld);
    // The seed "stale" has to survive where the row says nullptr. Both arms are pointers, but
    // version is a std::wstring, so the characters are compared and not the addresses.
    EXPECT_EQ(version, c.version ? c.version : L"stale");
    // Rows that fail carry a nullptr downloadUrl, and comparing a std::wstring with a null pointer
    // is undefined, so this guard has to stay.
    if (c.ok) {
        EXPECT_EQ(downloadUrl, c.downloadUrl);
    }
    EXPECT_EQ(rotationTime, c.rotationTime);
    EXPECT_EQ(banners, c.banners);
    // Checked for failed parses too: each way out of the parse has to remove the copy.
    EXPECT_TRUE(dir.Entries().empty()) << "temporary file left behind";
}

// Ends in a line break, so a row can append another [SETUP] key or open a new section straight
// after it.
const std::wstring kMinimal = L"[SETUP]\nUpdate file=VLQSetup.msi\nVersionNumber=5.2\n";

// Builds the oversized texts: "[a" and 150000 times "/a" make a section name nested 150001 levels
// deep.
std::wstring Repeat(const std::wstring& piece, size_t times) {
    std::wstring text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The order of checks shows in the results. MinimumOS=10,0,1 is above the reported 10.0, so that
// row fails with osTooOld, yet still gives version 5.2 and time 30. With MinimumOS=11 but no
// update file the flag stays false, because the missing file already decided. An unsuitable scheme
// also fails after the version was read. Banners come out by key and not by line, without empty
// values: b=2, A=1, c= gives "1", "2". A time with trailing text, such as 45s, counts as none and
// gives 60.
INSTANTIATE_TEST_SUITE_P(
    Results, ParseUpdateInfoTable,
    ::testing::Values(
        ParseCase{"EmptyText", L"", kInfoUrl, false, false, nullptr, nullptr, 60, {}},
        ParseCase{"Minimal", kMinimal, kInfoUrl, true, false, L"5.2", L"http://dl.tessaloom.example/dl/info/VLQSetup.msi",
                  60, {}},
        ParseCase{"WindowsLineEnds", L"[SETUP]\r\nUpdate file=VLQSetup.msi\r\nVersionNumber=5.2\r\n", kInfoUrl, true,
                  false, L"5.2", L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"FileNameTrimmedVersionNot", L"[SETUP]\nUpdate file = \tVLQSetup.msi \nVersionNumber = 5.2 \n",
                  kInfoUrl, true, false, L"5.2 ", L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"NoVersion", L"[SETUP]\nUpdate file=VLQSetup.msi\n", kInfoUrl, false, false, L"", nullptr, 60, {}},
        ParseCase{"EmptyVersion", L"[SETUP]\nUpdate file=VLQSetup.msi\nVersionNumber=\n", kInfoUrl, false, false,
                  L"", nullptr, 60, {}},
        ParseCase{"NoUpdateFile", L"[SETUP]\nVersionNumber=5.2\n", kInfoUrl, false, false, L"5.2", nullptr, 60, {}},
        ParseCase{"OnlyMacKeys", L"[SETUP]\nMacUpdate file=VLQSetup.dmg\nMacVersionNumber=5.2\n", kInfoUrl, false,
                  false, L"", nullptr, 60, {}},
        ParseCase{"NotIni", L"<html><body>Not Found</body></html>", kInfoUrl, false, false, L"", nullptr, 60, {}},
        ParseCase{"MinimumMet", kMinimal + L"MinimumOS=6,1\n", kInfoUrl, true, false, L"5.2",
                  L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"MinimumExactlyMet", kMinimal + L"MinimumOS=10,0,0,64\n", kInfoUrl, true, false, L"5.2",
                  L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"MinimumNotMet", kMinimal + L"MinimumOS=10,0,1\n[BANNERS_ROTATION]\nTime=30\n", kInfoUrl, false,
                  true, L"5.2", nullptr, 30, {}},
        ParseCase{"MinimumNotMetWithoutFile", L"[SETUP]\nVersionNumber=5.2\nMinimumOS=11\n", kInfoUrl, false,
                  false, L"5.2", nullptr, 60, {}},
        ParseCase{"Banners", kMinimal + L"[BANNERS]\nb=2\nA=1\nc=\n", kInfoUrl, true, false, L"5.2",
                  L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {L"1", L"2"}},
        ParseCase{"Time", kMinimal + L"[BANNERS_ROTATION]\nTime=45\n", kInfoUrl, true, false, L"5.2",
                  L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 45, {}},
        ParseCase{"TimeNotANumber", kMinimal + L"[BANNERS_ROTATION]\nTime=45s\n", kInfoUrl, true, false, L"5.2",
                  L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"UrlWithQuery", kMinimal, L"http://h.example/a/info.ini?x=1", true, false, L"5.2",
                  L"http://h.example/a/VLQSetup.msi", 60, {}},
        ParseCase{"HttpsAnyCase", kMinimal, L"HtTpS://h.example/info.ini", true, false, L"5.2",
                  L"HtTpS://h.example/VLQSetup.msi", 60, {}},
        // U+0141 reaches the INI reader as its low byte 0x41, 'A'.
        ParseCase{"LowByteOnly", L"[SETUP]\nUpdate file=VLQ\u0141.msi\nVersionNumber=5.2\n", kInfoUrl, true, false,
                  L"5.2", L"http://dl.tessaloom.example/dl/info/VLQA.msi", 60, {}},
        // Latin-1 bytes are no UTF-8, so the reader takes them as Latin-1.
        ParseCase{"Latin1", L"[SETUP]\nUpdate file=VLQSetup.msi\nVersionNumber=5.2 b\u00eata\n", kInfoUrl, true,
                  false, L"5.2 b\u00eata", L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {}},
        ParseCase{"OtherScheme", kMinimal, L"ftp://h.example/a/info.ini", false, false, L"5.2", nullptr, 60, {}},
        ParseCase{"FileScheme", kMinimal, L"file:///etc/info.ini", false, false, L"5.2", nullptr, 60, {}},
        ParseCase{"NoSlashInUrl", L"[SETUP]\nUpdate file=javascript:alert(1)\nVersionNumber=5.2\n", L"info.ini",
                  false, false, L"5.2", nullptr, 60, {}},
        ParseCase{"SchemeLookalike", kMinimal, L"http.evil:x/info.ini", false, false, L"5.2", nullptr, 60, {}},
        // Texts no real file resembles never reach the INI reader: it would
        // overflow the stack freeing the nested sections, or hold two heap
        // objects for every line.
        ParseCase{"DeeplyNestedSection", kMinimal + L"[a" + Repeat(L"/a", 150000) + L"]\n", kInfoUrl, false, false,
                  nullptr, nullptr, 60, {}},
        ParseCase{"DeeplyNestedBannerKey", kMinimal + L"[BANNERS]\n" + Repeat(L"a/", 150000) + L"a=1\n", kInfoUrl,
                  false, false, nullptr, nullptr, 60, {}},
        ParseCase{"AMegabyteOfEmptyLines", kMinimal + Repeat(L"\n", 1024 * 1024), kInfoUrl, false, false, nullptr,
                  nullptr, 60, {}},
        // The reader sees the copy: U+012F is written as '/'.
        ParseCase{"NestedInTheCopyOnly", kMinimal + L"[a" + Repeat(L"\u012Fa", 600) + L"]\n", kInfoUrl, false,
                  false, nullptr, nullptr, 60, {}},
        // A banner key under a nested name reads as no banner, as before.
        ParseCase{"NestedBannerKeyWithinTheLimit", kMinimal + L"[BANNERS]\n" + Repeat(L"a/", 300) + L"a=1\nb=2\n",
                  kInfoUrl, true, false, L"5.2", L"http://dl.tessaloom.example/dl/info/VLQSetup.msi", 60, {L"2"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Rows have no name, so GoogleTest numbers them; the operator below makes a failure tell which row
// it was.
struct UrlCase {
    const wchar_t* infoUrl;
    const wchar_t* updateFile;
    const wchar_t* expected;
};

// The stream is narrow, so the wide texts are converted first. The quotes make blanks and line
// ends around the file name visible.
std::ostream& operator<<(std::ostream& os, const UrlCase& c) {
    return os << rig::Narrow(c.infoUrl) << " + \"" << rig::Narrow(c.updateFile) << '"';
}

class MakeDownloadURLTable : public ::testing::TestWithParam<UrlCase> {};

// White space is trimmed only at the two ends of the name. Blanks and slashes inside it stay, and
// nothing is encoded at this step.
TEST_P(MakeDownloadURLTable, KeepsTheFolderAndAddsTheTrimmedName) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(MakeDownloadURL(c.infoUrl, c.updateFile), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Urls, MakeDownloadURLTable,
                         ::testing::Values(UrlCase{L"http://h/dl/info/update.ini", L" VLQSetup.msi ",
                                                   L"http://h/dl/info/VLQSetup.msi"},
                                           UrlCase{L"http://h/a/info.ini?x=1", L"\t\r\nS.msi\r\n", L"http://h/a/S.msi"},
                                           UrlCase{L"http://h/a/info.ini?x=/y", L"S.msi", L"http://h/a/info.ini?x=/S.msi"},
                                           UrlCase{L"http://h/a/", L"S.msi", L"http://h/a/S.msi"},
                                           UrlCase{L"info.ini", L"S.msi", L"S.msi"},
                                           UrlCase{L"", L"", L""},
                                           UrlCase{L"http://h/a/", L"sub dir/S S.msi", L"http://h/a/sub dir/S S.msi"}));

// Holds strings and not pointers because the ControlCharacters row has a NUL inside; its explicit
// length of 18 counts that NUL and the d after it.
struct BrowserUrlCase {
    const char* name;
    std::wstring url;
    std::wstring expected;
};

std::ostream& operator<<(std::ostream& os, const BrowserUrlCase& c) { return os << c.name; }

class EncodeURLForBrowserTable : public ::testing::TestWithParam<BrowserUrlCase> {};

// A percent sign is kept only when two hexadecimal digits follow it. That is what lets the second
// pass change nothing: "100%" becomes "100%25", whose "%25" is by then a complete escape.
TEST_P(EncodeURLForBrowserTable, EncodesWhatNoURLMayHold) {
    const BrowserUrlCase& c = GetParam();
    EXPECT_EQ(EncodeURLForBrowser(c.url), c.expected);
    // What comes out is a valid URL, and a valid URL goes through unchanged.
    EXPECT_EQ(EncodeURLForBrowser(c.expected), c.expected);
}

// Other characters are turned into UTF-8 and each byte is escaped: U+00E9 is C3 A9, so it becomes
// "%C3%A9". New escapes use capital digits, while those already present keep their case, as "%2f"
// does. In "/%2/" only one digit follows the sign, so the sign itself is escaped and the result is
// "/%252/".
INSTANTIATE_TEST_SUITE_P(
    Urls, EncodeURLForBrowserTable,
    ::testing::Values(
        BrowserUrlCase{"Plain", L"http://h/dl/VLQSetup.msi", L"http://h/dl/VLQSetup.msi"},
        BrowserUrlCase{"EveryReservedAndUnreserved",
                       L"https://u:p@h:8080/a-b._~/c;d=e?f=g&h=i+j,k!l$m'n(o)p*q#[r]@",
                       L"https://u:p@h:8080/a-b._~/c;d=e?f=g&h=i+j,k!l$m'n(o)p*q#[r]@"},
        BrowserUrlCase{"SpaceAndQuote", L"http://h/dl/VLQ \"Setup\".msi", L"http://h/dl/VLQ%20%22Setup%22.msi"},
        BrowserUrlCase{"EveryOtherAsciiCharacter", L"http://h/<>\\^`{|}", L"http://h/%3C%3E%5C%5E%60%7B%7C%7D"},
        BrowserUrlCase{"ControlCharacters", std::wstring(L"http://h/a\tb\r\nc\x7f\0d", 18),
                       L"http://h/a%09b%0D%0Ac%7F%00d"},
        BrowserUrlCase{"EscapesStay", L"http://h/a%20b%2fc%7E", L"http://h/a%20b%2fc%7E"},
        BrowserUrlCase{"PercentStartingNoEscape", L"http://h/100%/%g1/%2/%", L"http://h/100%25/%25g1/%252/%25"},
        BrowserUrlCase{"NonAsciiAsUtf8", L"http://h/caf\u00e9/\u20ac/\U0001F600",
                       L"http://h/caf%C3%A9/%E2%82%AC/%F0%9F%98%80"},
        // The last and first character of each length of UTF-8 form.
        BrowserUrlCase{"OneAndTwoByteForms", L"http://h/\x7f\x80", L"http://h/%7F%C2%80"},
        BrowserUrlCase{"TwoAndThreeByteForms", L"http://h/\u07ff\u0800", L"http://h/%DF%BF%E0%A0%80"},
        BrowserUrlCase{"ThreeAndFourByteForms", L"http://h/\uffff\U00010000", L"http://h/%EF%BF%BF%F0%90%80%80"},
        BrowserUrlCase{"Empty", L"", L""}),
    [](const ::testing::TestParamInfo<BrowserUrlCase>& info) { return std::string(info.param.name); });

TEST(UpdateInfoHelpers, TheParsedSetupURLIsEncodedForTheBrowser) {
    rig::TempFolder dir{"TMPDIR"};
    std::wstring version, url;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = true;
    ASSERT_TRUE(ParseUpdateInfo(L"[SETUP]\nUpdate file = VLQ \"Setup\" \u00e9.msi \nVersionNumber=5.2\n",
                                L"http://h/dl/update.ini", version, url, rotationTime, banners, osTooOld));
    EXPECT_EQ(url, L"http://h/dl/VLQ%20%22Setup%22%20%C3%A9.msi");
}

TEST(UpdateInfoHelpers, TempIniBytesAreTheLowBytesOfUtf16Units) {
    EXPECT_EQ(TempIniBytes(L"A=1\r\n"), "A=1\r\n");
    // Up to U+00FF the low byte is the whole unit, so nothing is lost.
    EXPECT_EQ(TempIniBytes(L"\u00e9\u00ff"), "\xe9\xff");
    // Above that the high byte is dropped: 0141 leaves 41 and 20AC leaves AC.
    EXPECT_EQ(TempIniBytes(L"\u0141\u20ac"), "\x41\xac");
    // U+1F600 is D83D DE00 in UTF-16: two units, two bytes.
    EXPECT_EQ(TempIniBytes(L"x\U0001F600y"), std::string("x\x3d\x00y", 4));
    // A NUL is copied like any other unit and does not end the text, so both sides need an
    // explicit length.
    EXPECT_EQ(TempIniBytes(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(TempIniBytes(L""), "");
}

TEST(UpdateInfoHelpers, OnlyWebSchemesGoToTheBrowser) {
    // Case does not matter, and the slashes are not required: "http:x" passes on its scheme alone.
    for (const wchar_t* url : {L"http://h/x", L"https://h/x", L"HTTP://h/x", L"hTTpS://h/x", L"http:x"})
        EXPECT_TRUE(IsWebURL(url)) << ::testing::PrintToString(std::wstring(url));
    // Near misses are refused as well: a blank or another letter before the scheme, a blank within
    // it, one letter too many, or no scheme at all.
    for (const wchar_t* url : {L"", L"h/x", L"ftp://h/x", L"file:///x", L"javascript:alert(1)", L" http://h/x",
                               L"httpx://h/x", L"ht tp://h/x", L"//h/x", L"mailto:a@b", L"\u0130http://h"})
        EXPECT_FALSE(IsWebURL(url)) << ::testing::PrintToString(std::wstring(url));
}

class WriteTempIni : public ::testing::Test {
protected:
    // A fresh folder for each test, which the expected file name qzt00001.ini below relies on.
    rig::TempFolder dir{"TMPDIR"};
};

// Refusing an empty text must leave the caller's path alone and create nothing. The EmptyText row
// above expects the same of the whole parse.
TEST_F(WriteTempIni, EmptyTextMakesNoFile) {
    std::wstring path = L"untouched";
    EXPECT_FALSE(WriteTempIniFile(L"", path));
    EXPECT_EQ(path, L"untouched");
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(WriteTempIni, WritesTheBytesToANewTemporaryFile) {
    // Mixes both kinds of line end with characters that lose their high byte. A file opened in
    // text mode on Windows would turn the lone line feed into two bytes and fail the comparison.
    const std::wstring text = L"[SETUP]\r\nVersionNumber=5.2\u0141\U0001F600\n";
    std::wstring path;
    // Stops the test on failure, since path would then name no file to read. After success the
    // file stays in place, so removing it is up to whoever called.
    ASSERT_TRUE(WriteTempIniFile(text, path));
    EXPECT_EQ(path, dir.WidePath() + L"/qzt00001.ini");
    const std::string bytes = rig::ReadFileBytes(fs::path(path));
    EXPECT_EQ(bytes, TempIniBytes(text));
    // U+1F600 is two UTF-16 units and the copy holds a byte for each: one more
    // than the text's characters where wchar_t holds it whole (Linux), as many
    // as there are where it holds the two units (Windows).
    EXPECT_EQ(bytes.size(), text.size() + (rig::RunsOnWindows() ? 0 : 1));
}

// The copy is read back from where it was written, though a relative TMPDIR
// means the working folder to the file calls and the home folder to the INI reader.
TEST_F(WriteTempIni, ARelativeTemporaryFolderIsTheWorkingFolders) {
    const fs::path home = dir.Path() / "home", working = dir.Path() / "working";
    // Both folders get a "tmp", so the relative name resolves from either one. A reader that
    // starts from the wrong place then finds the planted file and gives wrong values, which is
    // easier to tell apart than a missing file.
    for (const fs::path& base : {home, working}) fs::create_directories(base / "tmp");
    // What the INI reader would find if it looked from the home folder.
    ASSERT_TRUE(rig::WriteFileBytes(home / "tmp" / "qzt00001.ini",
                                    "[SETUP]\nUpdate file=Planted.msi\nVersionNumber=9.9\n"));
    const rig::EnvironmentOverride homeHere("HOME", home.string());
    // Replaces the folder the fixture had set with a relative name, so its meaning now depends on
    // who resolves it.
    const rig::EnvironmentOverride relative("TMPDIR", std::string("tmp"));
    // The working folder is shared by the whole process, so it is remembered here and put back
    // right after the parse.
    const fs::path oldWorking = fs::current_path();
    fs::current_path(working);

    std::wstring version, url;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = false;
    const bool ok = ParseUpdateInfo(kMinimal, kInfoUrl, version, url, rotationTime, banners, osTooOld);
    // Restored before the first check, and the result is kept in ok until then. An ASSERT placed
    // between the two changes of folder could return early and leave later tests in the wrong one.
    fs::current_path(oldWorking);

    EXPECT_TRUE(ok);
    // The planted file says 9.9 and Planted.msi, so 5.2 here and VLQSetup.msi below show that the
    // parse read its own copy.
    EXPECT_EQ(version, L"5.2");
    EXPECT_EQ(url, L"http://dl.tessaloom.example/dl/info/VLQSetup.msi");
    EXPECT_TRUE(fs::is_empty(working / "tmp")) << "the copy was not removed";
    // Removing the copy must not reach the file of the same name under the home folder.
    EXPECT_TRUE(fs::exists(home / "tmp" / "qzt00001.ini"));
}

}  // namespace
