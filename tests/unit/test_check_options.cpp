// The check program's command line: what it takes, and every usage error with
// the words that say what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/options.h"
#include "tests/support/narrow.h"

namespace {

using rig::Narrow;

// One command line that must be refused. The arguments start after the program's name, just as
// ParseCheckOptions takes them.
struct UsageCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::wstring> arguments;
    const wchar_t* saying;  // a part of the error
};

// GoogleTest prints a failing parameter through this; without it the message would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const UsageCase& c) { return os << c.name; }

class UsageErrorTable : public ::testing::TestWithParam<UsageCase> {};

// Searches for a phrase and does not compare the whole error, so the words around it can change
// without touching the table. A failure prints the full error.
TEST_P(UsageErrorTable, IsRefusedWithWhatIsWrong) {
    const UsageCase& c = GetParam();
    const ParsedOptions parsed = ParseCheckOptions(c.arguments);
    EXPECT_EQ(parsed.outcome, OptionsOutcome::kUsageError);
    EXPECT_NE(parsed.error.find(c.saying), std::wstring::npos) << Narrow(parsed.error);
}

// Rows with a URL for --update-info also give --installed, so its absence cannot be the error that
// is found. The --os rows stand at the edges: 65536 is one past the largest value allowed, and one
// field or four are refused, while the three of 6.1.1 are taken in the test below.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTable,
    ::testing::Values(
        UsageCase{"unknown_option", {L"--verbose"}, L"unknown option --verbose"},
        UsageCase{"stray_argument", {L"update.ini"}, L"unexpected argument \"update.ini\""},
        UsageCase{"value_missing", {L"--installed"}, L"--installed needs a value"},
        UsageCase{"given_twice", {L"--json", L"--json"}, L"--json is given twice"},
        UsageCase{"flag_with_value", {L"--json=yes"}, L"--json takes no value"},
        UsageCase{"file_without_installed", {L"--update-info", L"update.ini"}, L"needs --installed"},
        UsageCase{"empty_update_info", {L"--update-info", L"", L"--installed", L"5.1"}, L"needs a file or"},
        UsageCase{"url_without_host",
                  {L"--update-info", L"http:///dl/update.ini", L"--installed", L"5.1"},
                  L"no http or https URL naming a host"},
        UsageCase{"url_of_another_scheme",
                  {L"--update-info", L"ftp://h.example/u.ini", L"--installed", L"5.1"},
                  L"no http or https URL naming a host"},
        UsageCase{"url_with_blank",
                  {L"--update-info", L"http://h.example/a b.ini", L"--installed", L"5.1"},
                  L"no http or https URL naming a host"},
        UsageCase{"published_at_without_file", {L"--published-at", L"http://h.example/u.ini"}, L"--published-at names"},
        UsageCase{"published_at_with_url",
                  {L"--update-info", L"http://h.example/u.ini", L"--installed", L"5.1", L"--published-at",
                   L"http://h.example/u.ini"},
                  L"--published-at names"},
        UsageCase{"published_at_not_web",
                  {L"--update-info", L"u.ini", L"--installed", L"5.1", L"--published-at", L"file:///srv/u.ini"},
                  L"--published-at: \"file:///srv/u.ini\""},
        UsageCase{"os_one_field", {L"--os", L"10"}, L"--os takes MAJOR.MINOR"},
        UsageCase{"os_four_fields", {L"--os", L"6.1.1.64"}, L"--os takes MAJOR.MINOR"},
        UsageCase{"os_past_16_bits", {L"--os", L"65536.0"}, L"each a number from 0 to 65535"},
        UsageCase{"os_negative", {L"--os", L"-1.0"}, L"--os takes MAJOR.MINOR"},
        UsageCase{"os_comma", {L"--os", L"6,1"}, L"not \"6,1\""},
        UsageCase{"os_empty_field", {L"--os", L"6..1"}, L"--os takes MAJOR.MINOR"},
        UsageCase{"expect_unknown", {L"--expect", L"ok"}, L"--expect takes newer-setup"},
        UsageCase{"installed_control_character", {L"--installed", L"5.1\n"}, L"--installed takes a version"},
        UsageCase{"installed_far_too_long", {L"--installed", std::wstring(300, L'5')}, L"--installed takes a version"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Mixes "--option=value" with a value in the next argument, and puts the flag --json between them,
// so a parser that takes one argument too many or too few loses an option here.
TEST(CheckOptions, TakeEachOptionInBothSpellings) {
    const ParsedOptions parsed = ParseCheckOptions({L"--update-info=http://h.example/dl/u.ini", L"--installed", L"5.1",
                                                    L"--os=6.1.1", L"--json", L"--expect", L"os-too-old"});
    // Stops the test here, because the options are worth reading only when the outcome is kCheck.
    ASSERT_EQ(parsed.outcome, OptionsOutcome::kCheck) << Narrow(parsed.error);
    const CheckOptions& options = parsed.options;
    EXPECT_EQ(options.updateInfo, std::optional<std::wstring>(L"http://h.example/dl/u.ini"));
    EXPECT_TRUE(options.updateInfoIsUrl);
    EXPECT_EQ(options.installed, std::optional<std::wstring>(L"5.1"));
    // Must hold before the lines below dereference the optional. The text 6.1.1 splits into major
    // 6, minor 1 and service pack 1.
    ASSERT_TRUE(options.system);
    EXPECT_EQ(options.system->major, 6u);
    EXPECT_EQ(options.system->minor, 1u);
    EXPECT_EQ(options.system->servicePack, 1u);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.expect, std::optional<CheckOutcome>(CheckOutcome::kOSTooOld));
}

TEST(CheckOptions, TakeAFileByAnyNameThatIsNoUrl) {
    for (const wchar_t* file : {L"update.ini", L"C:\\releases\\update.ini", L"/srv/www/dl/update.ini", L"a:b.ini"}) {
        // --installed is here only because --update-info is refused without it; its value plays no
        // part.
        const ParsedOptions parsed = ParseCheckOptions({L"--update-info", file, L"--installed", L"0"});
        ASSERT_EQ(parsed.outcome, OptionsOutcome::kCheck) << Narrow(file) << ": " << Narrow(parsed.error);
        EXPECT_FALSE(parsed.options.updateInfoIsUrl) << Narrow(file);
    }
}

// An empty command line is a valid check with its optional settings unset, not a usage error.
TEST(CheckOptions, NoneAskTheWholePathAndHelpIsNoError) {
    const ParsedOptions none = ParseCheckOptions({});
    EXPECT_EQ(none.outcome, OptionsOutcome::kCheck);
    EXPECT_FALSE(none.options.updateInfo);
    EXPECT_FALSE(none.options.installed);
    EXPECT_FALSE(none.options.system);
    // Help wins even after another valid option, and has an outcome of its own.
    EXPECT_EQ(ParseCheckOptions({L"--installed", L"5.1", L"--help"}).outcome, OptionsOutcome::kHelp);
    EXPECT_NE(CheckUsage().find(L"--update-info FILE-or-URL"), std::wstring::npos);
}

// Goes from outcome to name and back, so it fails if two outcomes share a name or if a name is not
// recognised when read. An outcome added to the enum must be added to this list to be covered.
TEST(CheckOutcomeNames, ReadBackAsTheOutcomesTheyName) {
    for (const CheckOutcome outcome : {CheckOutcome::kNewerSetup, CheckOutcome::kAlreadyLatest, CheckOutcome::kOSTooOld,
                                       CheckOutcome::kUpdateInfoNotFound, CheckOutcome::kConnectionProblem}) {
        // Copying character by character widens the name correctly as long as names are plain
        // ASCII, such as "os-too-old".
        const std::string name = CheckOutcomeName(outcome);
        EXPECT_EQ(CheckOutcomeNamed(std::wstring(name.begin(), name.end())), std::optional<CheckOutcome>(outcome));
    }
}

}  // namespace
