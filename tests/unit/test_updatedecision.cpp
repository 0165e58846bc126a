// The update check's decision on what a fetch brought, and the one mapping of
// its outcomes to what the user is told: no server, no display.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/narrow.h"
#include "update/updatecheck.h"
#include "update/updatedecision.h"

namespace {

using rig::Narrow;

// Feeds DecideUpdate with ready-made fetch results and checks the outcome it picks and the setup
// address it hands on. Info builds the update text, a DecisionCase row pairs it with an installed
// version and a fetch outcome, and the table shows which test wins when several apply: the host
// first, then the operating system, then the versions. A separate test ties each of the outcomes
// to its message.
const std::wstring kUrl = L"http://updates.example/dl/info/update.ini";
// The expected address is the folder of kUrl with the file name from the text in place of
// update.ini, so the two constants have to change together.
const std::wstring kSetupUrl = L"http://updates.example/dl/info/VLQSetup.msi";

std::wstring Info(const std::wstring& version, const std::wstring& minimumOS = L"") {
    // The blanks around the file name are deliberate: kSetupUrl has none, so a row that expects a
    // newer setup passes only if they are trimmed.
    std::wstring text = L"[SETUP]\r\nUpdate file= VLQSetup.msi \r\nVersionNumber=" + version + L"\r\n";
    // Without a minimum the whole line is left out, so most rows also cover a text that has no
    // MinimumOS key.
    if (!minimumOS.empty()) text += L"MinimumOS=" + minimumOS + L"\r\n";
    return text;
}

struct DecisionCase {
    const char* name;
    std::wstring installed;
    UpdateInfoFetch fetch;
    UpdateOutcome outcome;
    // This member stays last and has a default, so a row may stop after the outcome and use kUrl;
    // only the row with the file address overrides it.
    std::wstring url = kUrl;
};

// Names the row in a failure message. The same name becomes part of the test's name below, so it
// must be unique and hold only letters, digits and underscores.
std::ostream& operator<<(std::ostream& os, const DecisionCase& c) { return os << c.name; }

class DecideUpdateTable : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecideUpdateTable, OneOutcomeAndTheSetupUrlOnlyWithANewerSetup) {
    const DecisionCase& c = GetParam();
    const UpdateDecision decision = DecideUpdate(c.installed, c.url, c.fetch);
    EXPECT_EQ(decision.outcome, c.outcome);
    // The address is filled in for a newer setup alone. For any other outcome it must be empty,
    // even where the text named a valid file, so that a caller has nothing to open by mistake.
    if (c.outcome == UpdateOutcome::kNewerSetup)
        EXPECT_EQ(decision.setupUrl, kSetupUrl) << Narrow(decision.setupUrl);
    else
        EXPECT_EQ(decision.setupUrl, L"") << Narrow(decision.setupUrl);
}

// Versions compare as decimal numbers, so an installed 5.10 counts as 5.1 and the offered 5.9 is
// newer, while 5.9 against an offered 5.10 is already the latest. A minimum of 99,0 makes the
// system too old even when the versions are equal. A failed fetch, an overlong body, and a text
// without a version or a file name all end in kInfoNotFound, so the user sees one message for
// them.
INSTANTIATE_TEST_SUITE_P(
    Fetches, DecideUpdateTable,
    ::testing::Values(
        DecisionCase{"newer", L"5.1", {HttpGetOutcome::kReplied, Info(L"5.2")}, UpdateOutcome::kNewerSetup},
        DecisionCase{"not_installed", L"0", {HttpGetOutcome::kReplied, Info(L"5.2")}, UpdateOutcome::kNewerSetup},
        DecisionCase{"no_installed_version", L"", {HttpGetOutcome::kReplied, Info(L"5.2")},
                     UpdateOutcome::kNewerSetup},
        DecisionCase{"numeric_not_by_field", L"5.10", {HttpGetOutcome::kReplied, Info(L"5.9")},
                     UpdateOutcome::kNewerSetup},
        DecisionCase{"same", L"5.2", {HttpGetOutcome::kReplied, Info(L"5.2")}, UpdateOutcome::kAlreadyLatest},
        DecisionCase{"older", L"5.9", {HttpGetOutcome::kReplied, Info(L"5.10")}, UpdateOutcome::kAlreadyLatest},
        DecisionCase{"minimum_met", L"5.1", {HttpGetOutcome::kReplied, Info(L"5.2", L"5,1")},
                     UpdateOutcome::kNewerSetup},
        // The operating system's test comes before the versions'.
        DecisionCase{"os_too_old", L"5.1", {HttpGetOutcome::kReplied, Info(L"5.2", L"99,0")},
                     UpdateOutcome::kOSTooOld},
        DecisionCase{"os_too_old_and_same", L"5.2", {HttpGetOutcome::kReplied, Info(L"5.2", L"99,0")},
                     UpdateOutcome::kOSTooOld},
        // The host before anything the text could say.
        DecisionCase{"host_not_found", L"5.1", {HttpGetOutcome::kHostNotFound, L""}, UpdateOutcome::kHostNotFound},
        DecisionCase{"host_not_found_with_text", L"5.1", {HttpGetOutcome::kHostNotFound, Info(L"5.2")},
                     UpdateOutcome::kHostNotFound},
        DecisionCase{"failed", L"5.1", {HttpGetOutcome::kFailed, L""}, UpdateOutcome::kInfoNotFound},
        DecisionCase{"body_too_long", L"5.1", {HttpGetOutcome::kBodyTooLong, L""}, UpdateOutcome::kInfoNotFound},
        DecisionCase{"empty_text", L"5.1", {HttpGetOutcome::kReplied, L""}, UpdateOutcome::kInfoNotFound},
        DecisionCase{"not_ini", L"5.1", {HttpGetOutcome::kReplied, L"<html>404</html>"},
                     UpdateOutcome::kInfoNotFound},
        DecisionCase{"no_version", L"5.1", {HttpGetOutcome::kReplied, L"[SETUP]\r\nUpdate file=VLQSetup.msi\r\n"},
                     UpdateOutcome::kInfoNotFound},
        DecisionCase{"no_file", L"5.1", {HttpGetOutcome::kReplied, L"[SETUP]\r\nVersionNumber=5.2\r\n"},
                     UpdateOutcome::kInfoNotFound},
        // Only a web address goes on to the browser.
        DecisionCase{"not_a_web_url", L"5.1", {HttpGetOutcome::kReplied, Info(L"5.2")},
                     UpdateOutcome::kInfoNotFound, L"file:///dl/info/update.ini"}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// The message depends on the outcome alone. A new outcome needs a row here, since nothing in the
// loop notices one that is absent from the list.
TEST(UpdateOutcomeMessage, EachOutcomeHasItsText) {
    const struct {
        UpdateOutcome outcome;
        const wchar_t* text;
    } cases[] = {
        {UpdateOutcome::kNewerSetup, L"The setup download will begin now.\nAfter it's downloaded, please run the "},
        {UpdateOutcome::kHostNotFound, L"There is a connection problem!\nPlease try again later!"},
        {UpdateOutcome::kInfoNotFound, L"Update info file not found!\nPlease try again later!"},
        {UpdateOutcome::kOSTooOld, L"Please upgrade your OS to get the latest update!"},
        {UpdateOutcome::kAlreadyLatest, L"You already have the latest version of the program!"},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateOutcomeMessage(c.outcome), c.text) << Narrow(c.text);
}

}  // namespace
