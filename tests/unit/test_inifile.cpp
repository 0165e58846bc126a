// CIniFile reading real INI files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "utilities/inifile.h"

namespace fs = std::filesystem;

namespace {

// One read from one file: as text when `intDefault` is unset, else as an integer.
struct ReadCase {
    // Becomes the last part of the test's name through the lambda at the end of the table.
    // GoogleTest accepts only letters, digits and underscores there and refuses duplicates within
    // a suite.
    const char* name;
    std::string content;  // file bytes
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expectedText;  // ReadString with default "<default>"
    // Chooses the call as well as supplying its default: the test looks at whether it is set, not
    // at its value, so a default of 0 would still select ReadInt.
    std::optional<int> intDefault;
    int expectedInt;
};

// GoogleTest prints the parameter with this when a case fails; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

// Leaves `intDefault` unset, which sends the case to ReadString; the 0 for `expectedInt` is a
// filler that is not compared.
ReadCase Text(const char* name, std::string content, const wchar_t* section, const wchar_t* key,
              const wchar_t* expected) {
    return ReadCase{name, std::move(content), section, key, expected, std::nullopt, 0};
}

// The null `expectedText` must not reach a string comparison; setting `intDefault` keeps the case
// on the ReadInt branch.
ReadCase Int(const char* name, std::string content, const wchar_t* section, const wchar_t* key, int defaultValue,
             int expected) {
    return ReadCase{name, std::move(content), section, key, nullptr, defaultValue, expected};
}

class IniReads : public ::testing::TestWithParam<ReadCase> {
protected:
    // GoogleTest builds a new fixture object for each case, so two cases do not share this member
    // even though they use the same file name.
    rig::TempFolder dir{"TMPDIR"};
};

TEST_P(IniReads, GiveTheExpectedValue) {
    const ReadCase& c = GetParam();
    // What an expansion of the environment would put into the values.
    const rig::EnvironmentOverride home("HOME", "/home/someone");
    // PercentNotExpanded reads a value that names this variable; an expansion would give "leaked"
    // in place of the text between percent signs.
    const rig::EnvironmentOverride secret("TESSALOOM_SECRET", "leaked");
    // EnvironmentNotExpanded expects its default of 60, so an expanded value would show up as 42.
    const rig::EnvironmentOverride number("TESSALOOM_NUMBER", "42");
    const fs::path path = dir.Path() / "update.ini";
    // Must come before the CIniFile is built, because the object takes the content at load and
    // does not go back to the file.
    rig::WriteFileBytes(path, c.content);

    CIniFile ini(path.wstring(), L"");
    if (c.intDefault)
        EXPECT_EQ(ini.ReadInt(c.section, c.key, *c.intDefault), c.expectedInt);
    else
        EXPECT_EQ(ini.ReadString(c.section, c.key, L"<default>"), c.expectedText);
    // Reading never writes the file back.
    EXPECT_EQ(rig::ReadFileBytes(path), c.content);
}

const char* const kSetup = "[SETUP]\nVersionNumber=5.2\n";

// Text keeps a trailing blank, while ReadInt accepts one: "45 " gives 45. Otherwise the whole
// value must be a decimal number in the int range, or the default 60 comes back. 4294967296 is 2
// to the power 32, so a conversion that kept only the low 32 bits would return 0 instead of 60.
// The byte e9 alone is not valid UTF-8 and is read as Latin-1, whereas c3 a9 is the UTF-8 form of
// the same letter. IntMin is written as a subtraction because 2147483648 does not fit an int
// literal.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReads,
    ::testing::Values(
        Text("Plain", kSetup, L"SETUP", L"VersionNumber", L"5.2"),
        Text("NamesIgnoreCase", kSetup, L"setup", L"versionnumber", L"5.2"),
        Text("BlanksAroundEqualsTrailingBlankKept", "[SETUP]\nVersionNumber = 5.2 \n", L"SETUP", L"VersionNumber",
             L"5.2 "),
        Text("TabsAroundKey", "[SETUP]\n\tVersionNumber\t=\t5.2\n", L"SETUP", L"VersionNumber", L"5.2"),
        Text("KeyWithBlank", "[SETUP]\nUpdate file=VLQSetup.msi\n", L"SETUP", L"Update file", L"VLQSetup.msi"),
        Text("BackslashesKept", "[SETUP]\nUpdate file=\\\\server\\share\\new\\VLQSetup.msi\n", L"SETUP",
             L"Update file", L"\\\\server\\share\\new\\VLQSetup.msi"),
        Text("QuotesKept", "[SETUP]\nUpdate file=\"VLQ Setup.msi\"\n", L"SETUP", L"Update file",
             L"\"VLQ Setup.msi\""),
        Text("EqualsInValue", "[SETUP]\nq=a=b\n", L"SETUP", L"q", L"a=b"),
        Text("RepeatedKeyKeepsTheLater", "[SETUP]\nVersionNumber=5.1\nVersionNumber=5.2\n", L"SETUP",
             L"VersionNumber", L"5.2"),
        Text("RepeatedSectionJoins", "[SETUP]\na=1\n[OTHER]\nb=2\n[SETUP]\nVersionNumber=5.3\n", L"SETUP",
             L"VersionNumber", L"5.3"),
        Text("EmptyValueIsNotTheDefault", "[SETUP]\nVersionNumber=\n", L"SETUP", L"VersionNumber", L""),
        Text("MissingKey", kSetup, L"SETUP", L"MinimumOS", L"<default>"),
        Text("MissingSection", kSetup, L"BANNERS", L"VersionNumber", L"<default>"),
        Text("KeyOfAnotherSection", "[A]\nk=1\n[B]\n", L"B", L"k", L"<default>"),
        Text("TopLevelKey", "k=top\n[S]\nk=s\n", L"", L"k", L"top"),
        Text("Comments", "; VersionNumber=1\n[SETUP]\n# VersionNumber=2\n  ;x=3\nVersionNumber=5.2\n", L"SETUP",
             L"VersionNumber", L"5.2"),
        Text("CommentsAreNoKeys", "[SETUP]\n;VersionNumber=1\n", L"SETUP", L"VersionNumber", L"<default>"),
        Text("WindowsLineEnds", "[SETUP]\r\nVersionNumber=5.2\r\nMinimumOS=6,1\r\n", L"SETUP", L"VersionNumber",
             L"5.2"),
        Text("NoFinalLineEnd", "[SETUP]\nVersionNumber=5.2", L"SETUP", L"VersionNumber", L"5.2"),
        Text("Utf8", "[S]\nk=caf\xc3\xa9 \xc5\x81\n", L"S", L"k", L"caf\u00e9 \u0141"),
        Text("Utf8WithMark", "\xef\xbb\xbf[S]\nk=\xc3\xa9\n", L"S", L"k", L"\u00e9"),
        Text("Latin1WhenNotUtf8", "[S]\nk=caf\xe9\n", L"S", L"k", L"caf\u00e9"),
        Text("DollarNotExpanded", "[S]\nk=$HOME/x\n", L"S", L"k", L"$HOME/x"),
        Text("BracedDollarNotExpanded", "[S]\nk=${HOME}/x\n", L"S", L"k", L"${HOME}/x"),
        Text("PercentNotExpanded", "[S]\nk=%TESSALOOM_SECRET%\n", L"S", L"k", L"%TESSALOOM_SECRET%"),
        Int("Number", "[BANNERS_ROTATION]\nTime=45\n", L"BANNERS_ROTATION", L"Time", 60, 45),
        Int("NumberTrailingBlank", "[BANNERS_ROTATION]\nTime=45 \n", L"BANNERS_ROTATION", L"Time", 60, 45),
        Int("NumberNamesIgnoreCase", "[banners_rotation]\ntime=45\n", L"BANNERS_ROTATION", L"Time", 60, 45),
        Int("Negative", "[S]\nTime=-5\n", L"S", L"Time", 60, -5),
        Int("Plus", "[S]\nTime=+7\n", L"S", L"Time", 60, 7),
        Int("IntMin", "[S]\nTime=-2147483648\n", L"S", L"Time", 60, -2147483647 - 1),
        Int("Empty", "[S]\nTime=\n", L"S", L"Time", 60, 60),
        Int("Letters", "[S]\nTime=abc\n", L"S", L"Time", 60, 60),
        Int("NumberThenLetters", "[S]\nTime=45s\n", L"S", L"Time", 60, 60),
        Int("Hexadecimal", "[S]\nTime=0x3C\n", L"S", L"Time", 60, 60),
        Int("Decimal", "[S]\nTime=4.5\n", L"S", L"Time", 60, 60),
        Int("AboveIntRange", "[S]\nTime=2147483648\n", L"S", L"Time", 60, 60),
        Int("AboveIntRangeWrapsToZero", "[S]\nTime=4294967296\n", L"S", L"Time", 60, 60),
        Int("FarAboveLongRange", "[S]\nTime=99999999999999999999999\n", L"S", L"Time", 60, 60),
        Int("BelowIntRange", "[S]\nTime=-2147483649\n", L"S", L"Time", 60, 60),
        Int("MissingNumber", "[S]\n", L"S", L"Time", 60, 60),
        Int("EnvironmentNotExpanded", "[S]\nTime=%TESSALOOM_NUMBER%\n", L"S", L"Time", 60, 60)),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

class IniKeys : public ::testing::Test {
protected:
    // Must stay above `path`: members are initialised in the order they are declared, and `path`
    // is built from this folder.
    rig::TempFolder dir{"TMPDIR"};
    // Only a name: no file exists until a test writes one, which the missing-file test depends on.
    fs::path path = dir.Path() / "keys.ini";
};

// Lists the keys of a section with three keys, an empty one and missing ones.
void ListKeys(CIniFile& ini) {
    // The old entry proves that the call replaces the vector's content instead of appending to it.
    std::vector<std::wstring> keys{L"stale"};
    EXPECT_TRUE(ini.GetSectionKeys(L"BANNERS", keys));
    // The file lists b, A, c, so this order comes from sorting by name, with the letter case kept.
    // c counts although its value is empty, and neither the nested section nor its key x appears.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"b", L"c"}));

    keys = {L"stale"};
    // E exists but holds no key; the result is the same false and emptied vector as for a section
    // that is not there.
    EXPECT_FALSE(ini.GetSectionKeys(L"E", keys));
    EXPECT_TRUE(keys.empty());
    keys = {L"stale"};
    EXPECT_FALSE(ini.GetSectionKeys(L"MISSING", keys));
    EXPECT_TRUE(keys.empty());
    // Selecting a section must not add it to the file; the caller compares the bytes after the
    // object is gone.
    ini.SetSection(L"ALSO_MISSING");
}

TEST_F(IniKeys, ListedByNameIgnoringCase) {
    const std::string content = "[BANNERS]\nb=2\nA=1\nc=\n[BANNERS/nested]\nx=9\n[E]\n";
    rig::WriteFileBytes(path, content);
    {
        // The inner block destroys the object before the bytes are compared, so a write made on
        // destruction would be caught too.
        CIniFile ini(path.wstring(), L"");
        ListKeys(ini);
    }
    // Selecting missing sections wrote nothing back.
    EXPECT_EQ(rig::ReadFileBytes(path), content);
}

TEST_F(IniKeys, MissingFileReadsAsEmptyAndIsNotCreated) {
    {
        // Both the file and the initial section are missing here, and the reads below still have
        // to answer with their defaults.
        CIniFile ini(path.wstring(), L"SETUP");
        EXPECT_EQ(ini.ReadString(L"SETUP", L"VersionNumber", L"dflt"), L"dflt");
        EXPECT_EQ(ini.ReadInt(L"BANNERS_ROTATION", L"Time", 60), 60);
        std::vector<std::wstring> keys{L"stale"};
        EXPECT_FALSE(ini.GetSectionKeys(L"BANNERS", keys));
        EXPECT_TRUE(keys.empty());
    }
    // Checked after the object's destruction, so neither loading, reading nor closing may have
    // created the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(IniKeys, ReadOnceAtLoad) {
    rig::WriteFileBytes(path, "[S]\nk=first\n");
    CIniFile ini(path.wstring(), L"S");
    // Later changes, even removal, are not seen until the next Load.
    fs::remove(path);
    // The file is already deleted, so "first" can only come from what the constructor loaded.
    EXPECT_EQ(ini.ReadString(L"S", L"k", L""), L"first");
    EXPECT_FALSE(fs::exists(path));

    const fs::path other = dir.Path() / "other.ini";
    rig::WriteFileBytes(other, "[S]\nk=second\n");
    // Loads into the same object. Both files use the same section and key, so an entry left over
    // from the first load would show as "first".
    ini.Load(other.wstring(), L"S");
    EXPECT_EQ(ini.ReadString(L"S", L"k", L""), L"second");
}

}  // namespace
