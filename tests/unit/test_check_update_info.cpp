// The check program's table of update-info files: each file as a maker may
// write it, judged from disk as vlqcheck --update-info judges it, with the
// outcome, the reason and the warnings it must give.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "check/check.h"
#include "tests/support/file_bytes.h"
#include "tests/support/narrow.h"
#include "tests/support/temp_folder.h"

namespace {

using rig::Narrow;

const std::wstring kPublishedAt = L"http://updates.example/dl/update.ini";
const std::wstring kSetupUrl = L"http://updates.example/dl/VLQSetup.msi";

// One warning the report must hold. The code is compared exactly, while the warning's text only
// has to be non-empty, so its wording is free to change.
struct Expected {
    const char* code;
    // Counted from 1 in the file. It is nullopt for a warning that belongs to no single line, such
    // as one about the file's size or about the installed version.
    std::optional<size_t> line;
};

// One file with the circumstances it is judged in and everything the report must say about it.
// Rows are filled in by position, so a new field belongs at the end with a default, as browserUrl
// has.
struct InfoFileCase {
    const char* name;
    // Written to disk byte for byte, so a row controls its line ends, byte order mark and
    // encoding. For example, the bytes C5 81 are UTF-8 for U+0141; its low byte is 41, the letter
    // A, and that row expects "VLQA.msi" in the address.
    std::string file;
    std::wstring installed;
    // Each row names a system, so no result depends on the machine the tests run on.
    std::optional<SystemVersion> system;  // --os
    CheckOutcome outcome;
    const char* reason;
    std::vector<Expected> warnings;
    // Needed only when the name in the file is not plain "VLQSetup.msi". The rows show what is
    // encoded and what is kept: a blank becomes %20 and a double quote %22, while ";", "#" and an
    // existing "%20" pass through unchanged.
    std::wstring browserUrl = {};  // with newer-setup; kSetupUrl when empty
};

// Keeps failure output to the row's name; some rows carry a file of about a megabyte.
std::ostream& operator<<(std::ostream& os, const InfoFileCase& c) { return os << c.name; }

// The two systems lie on either side of a minimum of 6,2: Windows 10 with major 10 meets it, and
// Windows 7 with 6.1 does not. The row "os_too_old_before_versions" relies on this. It installs
// the same 5.2 that the file offers and still expects kOSTooOld, so the system is judged before
// the versions are.
constexpr SystemVersion kWindows10{10, 0, 0, 64};
constexpr SystemVersion kWindows7SP1{6, 1, 1, 64};

std::string InSetup(const std::string& lines) { return "[SETUP]\r\n" + lines; }
// Exactly one line, its line end included. Adding a line here would shift the line numbers
// expected by the rows that use it.
const std::string kFile = "Update file=VLQSetup.msi\r\n";

class UpdateInfoFileTable : public ::testing::TestWithParam<InfoFileCase> {};

// Writes the row's file into a folder of its own, runs the whole check on it, and compares the
// report piece by piece: outcome, reason, address, message and warnings. Last, it looks at the
// folder for temporary files, which must be empty again whatever the outcome was.
TEST_P(UpdateInfoFileTable, GivesTheOutcomeTheReasonAndTheWarnings) {
    const InfoFileCase& c = GetParam();
    rig::TempFolder files;
    // The program's temporary copy is written in TMPDIR: a folder of the test's own.
    rig::TempFolder temp{"TMPDIR"};
    const std::wstring path = files.File(L"update.ini");
    // Without the file on disk the remaining checks would judge the wrong thing, so the test ends
    // here.
    ASSERT_TRUE(rig::WriteFileBytes(path, c.file));

    CheckOptions options;
    options.updateInfo = path;
    options.installed = c.installed;
    // Gives the file a web address although it is read from disk; without it the setup's address
    // would not start with the folder the rows expect.
    options.publishedAt = kPublishedAt;
    options.system = c.system;
    const CheckRun run = RunCheck(options);
    // A run without a report carries an error in its place. The next line dereferences the report,
    // so the test has to stop here when there is none.
    ASSERT_TRUE(run.report) << Narrow(run.error);
    const CheckReport& report = *run.report;

    // Comparing names and not enum values makes a failure readable, for example "os-too-old"
    // against "newer-setup".
    EXPECT_EQ(CheckOutcomeName(report.outcome), CheckOutcomeName(c.outcome));
    EXPECT_EQ(report.reason.code, c.reason) << Narrow(report.reason.text);
    if (c.outcome == CheckOutcome::kNewerSetup) {
        EXPECT_EQ(report.browserUrl, c.browserUrl.empty() ? kSetupUrl : c.browserUrl);
        // The message is the same for every row and names VLQSetup.msi even when the file names
        // another setup. That is why rows with a different name expect the warning
        // "setup-name-not-in-box".
        EXPECT_EQ(report.message,
                  L"The setup download will begin now.\nAfter it's downloaded, please run the VLQSetup.msi");
    } else {
        // Any other outcome must leave the address unset, not merely empty, so that there is
        // nothing to open.
        EXPECT_EQ(report.browserUrl, std::nullopt);
    }
    // Turns each warning into text such as "key-not-read@3: ...", with "-" for a missing line, so
    // that a wrong count shows which warnings were given.
    std::vector<std::string> seen;
    for (const CheckWarning& warning : report.warnings)
        seen.push_back(warning.code + "@" + (warning.line ? std::to_string(*warning.line) : "-") + ": " +
                       Narrow(warning.text));
    // Has to stop the test on a mismatch: the loop below uses one index for the expected warnings,
    // the reported ones and seen.
    ASSERT_EQ(report.warnings.size(), c.warnings.size()) << ::testing::PrintToString(seen);
    for (size_t i = 0; i < c.warnings.size(); ++i) {
        EXPECT_EQ(report.warnings[i].code, c.warnings[i].code) << seen[i];
        // Compares the optionals whole, so a line number where none is expected fails too, and so
        // does the reverse.
        EXPECT_EQ(report.warnings[i].line, c.warnings[i].line) << seen[i];
        EXPECT_FALSE(report.warnings[i].text.empty()) << seen[i];
    }
    // The temporary copy is gone, as the program leaves it.
    EXPECT_EQ(temp.Entries(), std::vector<std::string>());
}

// Versions compare as decimal numbers. 5.10 is 5.1 and so below 5.9, "5,2" stops at 5 and is below
// 5.1, and 5e1 is 50 and above 6.0. When a key is repeated the last one counts: 5.2 followed by
// 5.3 is newer than an installed 5.2, and the warning points at the earlier line, 3. A minimum of
// 65542,0 wraps at 65536 to 6,0, which Windows 10 meets. The size rows add to 54 bytes of good
// lines: 1,048,576 more is too long, 1,000,000 more is read with a warning.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateInfoFileTable,
    ::testing::Values(
        // What a good file gives, and files the program reads as a person does: no warning.
        InfoFileCase{"newer", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=6,1,1,64\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {}},
        InfoFileCase{"same_version", InSetup(kFile + "VersionNumber=5.2\r\n"), L"5.2", kWindows10,
                     CheckOutcome::kAlreadyLatest, "not-newer", {}},
        InfoFileCase{"not_installed", InSetup(kFile + "VersionNumber=5.2\r\n"), L"0", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {}},
        InfoFileCase{"names_in_any_case_and_blanks_around",
                     "[setup]\n  update FILE = VLQSetup.msi \nversionnumber=5.2\n", L"5.1", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {}},
        InfoFileCase{"cr_alone_ends_lines", "[SETUP]\rUpdate file=VLQSetup.msi\rVersionNumber=5.2\r", L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version", {}},
        InfoFileCase{"minimum_with_a_point_read_alike", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=6.1\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version", {}},
        InfoFileCase{"mac_keys_are_the_mac_edition_s", InSetup(kFile + "VersionNumber=5.2\r\nMacUpdate file=V.dmg\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version", {}},

        // Versions the decimal reading orders otherwise than a person.
        InfoFileCase{"two_digit_minor", InSetup(kFile + "VersionNumber=5.10\r\n"), L"5.9", kWindows10,
                     CheckOutcome::kAlreadyLatest, "not-newer", {{"version-minor-digits", 3}}},
        InfoFileCase{"third_field", InSetup(kFile + "VersionNumber=5.2.1\r\n"), L"5.2", kWindows10,
                     CheckOutcome::kAlreadyLatest, "not-newer", {{"version-extra-fields", 3}}},
        InfoFileCase{"letter_first", InSetup(kFile + "VersionNumber=v5.2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kAlreadyLatest, "not-newer", {{"version-not-a-number", 3}}},
        InfoFileCase{"comma_for_point", InSetup(kFile + "VersionNumber=5,2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kAlreadyLatest, "not-newer", {{"version-cut-short", 3}}},
        InfoFileCase{"exponent", InSetup(kFile + "VersionNumber=5e1\r\n"), L"6.0", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {{"version-special-number", 3}}},
        InfoFileCase{"installed_two_digit_minor", InSetup(kFile + "VersionNumber=5.2\r\n"), L"5.10", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {{"installed-version-minor-digits", std::nullopt}}},

        // Minimums the program reads otherwise, or not at all.
        InfoFileCase{"minimum_10_0_turns_windows_10_away", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=10.0\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kOSTooOld, "os-too-old", {{"minimum-os-misread", 4}}},
        InfoFileCase{"minimum_6_2_lets_windows_7_in", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=6.2\r\n"),
                     L"5.1", kWindows7SP1, CheckOutcome::kNewerSetup, "newer-version", {{"minimum-os-misread", 4}}},
        InfoFileCase{"minimum_in_words", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=Windows 7\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version", {{"minimum-os-not-a-number", 4}}},
        InfoFileCase{"minimum_no_system_has", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=6,1,0,128\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kOSTooOld, "os-too-old", {{"minimum-os-unmeetable", 4}}},
        InfoFileCase{"minimum_past_16_bits", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=65542,0\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version", {{"minimum-os-wraps", 4}}},
        InfoFileCase{"minimum_key_misspelt_lets_everyone_in",
                     InSetup(kFile + "VersionNumber=5.2\r\nMinimum OS=99,0\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version", {{"key-not-read", 4}}},
        InfoFileCase{"os_too_old_before_versions", InSetup(kFile + "VersionNumber=5.2\r\nMinimumOS=6,2\r\n"), L"5.2",
                     kWindows7SP1, CheckOutcome::kOSTooOld, "os-too-old", {}},

        // Keys and sections near the ones the program reads.
        InfoFileCase{"key_without_its_blank", InSetup("UpdateFile=VLQSetup.msi\r\nVersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kUpdateInfoNotFound, "no-update-file", {{"key-not-read", 2}}},
        InfoFileCase{"key_with_two_blanks", InSetup("Update  file=VLQSetup.msi\r\nVersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kUpdateInfoNotFound, "no-update-file", {{"key-not-read", 2}}},
        InfoFileCase{"key_with_a_blank", InSetup(kFile + "Version Number=5.2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-version-number", {{"key-not-read", 3}}},
        InfoFileCase{"key_misspelt", InSetup(kFile + "VersionNumbr=5.2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-version-number", {{"key-not-read", 3}}},
        InfoFileCase{"key_without_equals", InSetup(kFile + "VersionNumber 5.2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-version-number", {{"line-not-read", 3}}},
        InfoFileCase{"section_misspelt", "[SETPU]\r\n" + kFile + "VersionNumber=5.2\r\n", L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-update-file", {{"section-not-read", 1}}},
        InfoFileCase{"section_with_blanks_inside", "[ SETUP ]\r\n" + kFile + "VersionNumber=5.2\r\n", L"5.1",
                     kWindows10, CheckOutcome::kUpdateInfoNotFound, "no-update-file", {{"section-not-read", 1}}},
        InfoFileCase{"section_not_closed", "[SETUP\r\n" + kFile + "VersionNumber=5.2\r\n", L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-update-file",
                     {{"section-not-read", 1}, {"key-outside-setup", 2}, {"key-outside-setup", 3}}},
        InfoFileCase{"keys_before_the_section", kFile + "VersionNumber=5.2\r\n[SETUP]\r\n", L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-update-file",
                     {{"key-outside-setup", 1}, {"key-outside-setup", 2}}},
        InfoFileCase{"key_given_twice", InSetup(kFile + "VersionNumber=5.2\r\nVersionNumber=5.3\r\n"), L"5.2",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version", {{"key-repeated", 3}}},
        InfoFileCase{"byte_order_mark", "\xEF\xBB\xBF" + InSetup(kFile + "VersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kUpdateInfoNotFound, "no-update-file",
                     {{"byte-order-mark", 1}, {"key-outside-setup", 2}, {"key-outside-setup", 3}}},

        // The setup's name, as the browser gets it and as the box names it.
        InfoFileCase{"setup_name_with_space_and_quotes",
                     InSetup("Update file=VLQ \"Setup\" 5.2.msi\r\nVersionNumber=5.2\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kNewerSetup, "newer-version",
                     {{"setup-name-encoded", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/VLQ%20%22Setup%22%205.2.msi"},
        InfoFileCase{"setup_name_quoted", InSetup("Update file=\"VLQSetup.msi\"\r\nVersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"setup-name-quoted", 2}, {"setup-name-encoded", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/%22VLQSetup.msi%22"},
        InfoFileCase{"setup_name_with_comment", InSetup("Update file=VLQSetup.msi ; 5.2\r\nVersionNumber=5.2\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"value-inline-comment", 2}, {"setup-name-encoded", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/VLQSetup.msi%20;%205.2"},
        InfoFileCase{"setup_name_with_hash", InSetup("Update file=VLQ#2.msi\r\nVersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"setup-name-cut", 2}, {"setup-name-not-in-box", 2}}, L"http://updates.example/dl/VLQ#2.msi"},
        InfoFileCase{"setup_name_with_escape", InSetup("Update file=VLQ%20Setup.msi\r\nVersionNumber=5.2\r\n"), L"5.1",
                     kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"setup-name-escape", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/VLQ%20Setup.msi"},
        InfoFileCase{"setup_in_another_folder", InSetup("Update file=../setups/VLQSetup.msi\r\nVersionNumber=5.2\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"setup-name-folder", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/../setups/VLQSetup.msi"},
        InfoFileCase{"setup_name_beyond_latin_1", InSetup("Update file=VLQ\xC5\x81.msi\r\nVersionNumber=5.2\r\n"),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"characters-changed", 2}, {"setup-name-not-in-box", 2}},
                     L"http://updates.example/dl/VLQA.msi"},

        // Files the program reads nothing of.
        InfoFileCase{"empty", "", L"5.1", kWindows10, CheckOutcome::kUpdateInfoNotFound, "update-body-empty", {}},
        InfoFileCase{"not_utf8", InSetup(kFile + "VersionNumber=5.2 \xE9t\xE9\r\n"), L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "update-body-not-utf8", {}},
        InfoFileCase{"more_than_the_cap", InSetup(kFile + "VersionNumber=5.2\r\n") + std::string(1024 * 1024, ';'),
                     L"5.1", kWindows10, CheckOutcome::kUpdateInfoNotFound, "update-body-too-long", {}},
        InfoFileCase{"more_lines_than_the_reader_is_given",
                     InSetup(kFile + "VersionNumber=5.2\r\n") + [] {
                         std::string lines;
                         // With the three lines before them this makes 9003 lines but only about
                         // 36 KB, so the number of lines is what gets the file refused, not its
                         // size.
                         for (int i = 0; i < 9000; ++i) lines += "a=b\n";
                         return lines;
                     }(),
                     L"5.1", kWindows10, CheckOutcome::kUpdateInfoNotFound, "beyond-reader-limits", {}},
        InfoFileCase{"html_page", "<html><body>404 Not Found</body></html>", L"5.1", kWindows10,
                     CheckOutcome::kUpdateInfoNotFound, "no-update-file", {}},

        // Near the caps: still read, with a warning.
        InfoFileCase{"near_the_size_cap", InSetup(kFile + "VersionNumber=5.2\r\n") + std::string(1000 * 1000, ';'),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version", {{"near-size-cap", std::nullopt}}},
        InfoFileCase{"near_the_line_cap",
                     InSetup(kFile + "VersionNumber=5.2\r\n") + [] {
                         std::string lines;
                         // 7803 lines in all, few enough to be read but close enough to the limit
                         // for a warning. If that limit changes, this count and the 9000 above
                         // must be chosen again so that they stay on either side of it.
                         for (int i = 0; i < 7800; ++i) lines += "a=b\n";
                         return lines;
                     }(),
                     L"5.1", kWindows10, CheckOutcome::kNewerSetup, "newer-version",
                     {{"near-line-cap", std::nullopt}}}),
    [](const ::testing::TestParamInfo<InfoFileCase>& info) { return std::string(info.param.name); });

// Without --published-at the setup stands beside the file in the folder this
// build pins, or on this machine's own web server when it pins none.
TEST(UpdateInfoFileWithoutPlace, IsTakenAsPublishedOnThisMachine) {
    rig::TempFolder files;
    // Keeps the program's temporary copy away from the machine's shared folder, as in the table's
    // test.
    rig::TempFolder temp{"TMPDIR"};
    const std::wstring path = files.File(L"release.ini");
    ASSERT_TRUE(rig::WriteFileBytes(path, InSetup(kFile + "VersionNumber=5.2\r\n")));
    // Leaves publishedAt and system unset. The file states no MinimumOS, so the system the test
    // runs on has no minimum to fail.
    CheckOptions options;
    options.updateInfo = path;
    options.installed = L"5.1";
    const CheckRun run = RunCheck(options);
    // The next line reads through the report, so it must exist.
    ASSERT_TRUE(run.report);
    // Only the name given by "Update file" ends up in the address; the name of the file that was
    // read, release.ini, does not.
    EXPECT_EQ(run.report->browserUrl, std::optional<std::wstring>(L"http://localhost/VLQSetup.msi"));
}

// A file that cannot be read is an error of the run and not an outcome of the check: there is no
// report, and the error has to name the path so that the user sees which file was meant.
TEST(UpdateInfoFileUnreadable, IsAnErrorThatNamesTheFile) {
    rig::TempFolder files;
    CheckOptions options;
    // Set once for both paths, since only the file is meant to be at fault.
    options.installed = L"5.1";
    // The first path was never written. The second is the temporary folder itself, which exists
    // but cannot be read as a file.
    for (const std::wstring& path : {files.File(L"missing.ini"), files.WidePath()}) {
        options.updateInfo = path;
        const CheckRun run = RunCheck(options);
        EXPECT_FALSE(run.report) << Narrow(path);
        EXPECT_NE(run.error.find(path), std::wstring::npos) << Narrow(run.error);
        // The status is worked out from the options and the run together; here no expected outcome
        // is set, and a run without a report gives 2.
        EXPECT_EQ(CheckExitStatus(options, run), 2);
    }
}

}  // namespace
