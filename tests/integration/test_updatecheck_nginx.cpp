// The update check end to end against nginx: every outcome with its one
// message, and the request each one sent, read back from nginx's access log.
#include <gtest/gtest.h>

#include <string>

#include "update/updatefetch.h"
#include "tests/support/update_check_support.h"

namespace {

using namespace update_check_test;

// Pastes `setupLines` in whole, so a caller must end them with their own line break or
// VersionNumber would join the last of them. The default has blanks around the equals sign and
// after the file name, while the setup URL the cases expect has none: each case on this default
// also checks that the reader trims the value.
std::string UpdateInfo(const std::string& version, const std::string& setupLines = "Update file = VLQSetup.msi \r\n",
                       const std::string& minimumOS = "5,1") {
    return "[SETUP]\r\n" + setupLines + "VersionNumber=" + version + "\r\nMinimumOS=" + minimumOS +
           "\r\n[BANNERS_ROTATION]\r\nTime=30\r\n[BANNERS]\r\nb=2\r\nA=1\r\n";
}

// A valid update-info file padded with comment lines to exactly `size` bytes.
std::string PaddedUpdateInfo(size_t size) {
    // The base text must not be longer than `size`: the subtraction at the end is unsigned and
    // would wrap round. With `size` 1000, the 122 bytes of the base take 8 comment lines, giving
    // 922, and 78 semicolons fill the rest.
    std::string text = UpdateInfo("5.2");
    const std::string line = "; " + std::string(97, 'x') + "\n";
    while (text.size() + line.size() <= size) text += line;
    // The text ends in a line break here, so the semicolons start a line of their own and read as
    // one more comment, however few they are.
    text += std::string(size - text.size(), ';');
    return text;
}

// One run of the check and what must come of it. The null pointers choose which checks the test
// makes, so a new case must set `setupUrl` whenever `result` is true, and `status` whenever
// `target` is set.
struct Case {
    const char* name;
    const wchar_t* installed;
    const wchar_t* url;
    bool result;
    const wchar_t* message;   // the one message, or nullptr for none
    const wchar_t* setupUrl;  // checked when the result is true
    const char* target;       // the logged request target up to the time, or nullptr when nginx sees nothing
    // The HTTP status as nginx logs it, compared as text; not read when `target` is null.
    const char* status;
};

// googletest finds this by the type of its argument and prints the case's name in a failure;
// without it the parameter would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class UpdateCheckAgainstNginx : public ::testing::TestWithParam<Case> {
protected:
    // Runs once before the first case; the cases only read these files, so their order does not
    // matter. Nothing is written for absent.ini, moved.ini or broken.ini, whose cases expect 404,
    // 302 and 500.
    static void SetUpTestSuite() {
        Serve("dl/info/update.ini", UpdateInfo("5.2"));
        Serve("dl/info/v59.ini", UpdateInfo("5.9"));
        Serve("dl/info/v510.ini", UpdateInfo("5.10"));
        Serve("dl/info/newos.ini", UpdateInfo("5.2", "Update file = VLQSetup.msi\r\n", "99,0"));
        Serve("dl/info/noversion.ini", "[SETUP]\r\nUpdate file=VLQSetup.msi\r\n");
        Serve("dl/info/empty.ini", "");
        // The same file in two encodings: only the UTF-8 one is read.
        Serve("dl/info/utf8.ini", UpdateInfo("5.2", "Update file=Caf\xc3\xa9.msi\r\n"));
        // In UTF-8 the byte E9 opens a three-byte sequence, and the full stop after it cannot
        // continue one, so the body is invalid.
        Serve("dl/info/latin1.ini", UpdateInfo("5.2", "Update file=Caf\xe9.msi\r\n"));
        // The limit itself is still accepted; one byte more, in the next file, makes the check
        // report that it found no information.
        Serve("dl/info/atcap.ini", PaddedUpdateInfo(kUpdateInfoMaxBytes));
        Serve("dl/info/abovecap.ini", PaddedUpdateInfo(kUpdateInfoMaxBytes + 1));
    }
};

TEST_P(UpdateCheckAgainstNginx, ShowsItsOneMessageAfterOneRequest) {
    const Case& c = GetParam();
    // The log grows from case to case, so its length before the run marks where this case's own
    // requests begin.
    const size_t logged = AccessLog().size();

    const CheckRun run = RunCheck(c.installed, TestUrl(c.url));

    EXPECT_EQ(run.result, c.result);
    if (c.result) {
        EXPECT_EQ(run.setupUrl, TestUrl(c.setupUrl)) << Narrow(run.setupUrl);
    }
    if (c.message) {
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].text, c.message) << Narrow(run.messages[0].text);
        EXPECT_EQ(run.messages[0].caption, kCaption);
    } else {
        // The streamed text is evaluated only when the expectation fails, so `front()` is never
        // called on an empty list.
        EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.front().text);
    }
    EXPECT_TRUE(run.busyAtEveryMessage) << "the busy cursor goes off only when the check returns";
    EXPECT_FALSE(run.busyAfter);

    // nginx may write its entry after the client already has the reply, so a case with a target
    // waits for one line more than before. A case without one asks for no more than is already
    // there.
    std::vector<std::string> requests = AccessLogOfAtLeast(c.target ? logged + 1 : logged);
    requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(logged));
    if (!c.target) {
        EXPECT_TRUE(requests.empty()) << requests.front();
        return;
    }
    // One request only: a redirection is not followed.
    ASSERT_EQ(requests.size(), 1u) << (requests.empty() ? "nginx logged no request within " +
                                                              std::to_string(kAccessLogWait.count()) + " s"
                                                        : requests.back());
    const std::string& line = requests[0];
    // The status follows the last blank of the line, and what stands before it is the target with
    // the time at its end.
    const size_t blank = line.rfind(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    // The time differs from run to run, so it is held between the start and the end of this one
    // instead of being compared with a fixed value.
    EXPECT_TRUE(EndsInTimeBetween(line.substr(0, blank), c.target, run.startTime, run.endTime))
        << line << " should be " << c.target << "<time between " << run.startTime << " and " << run.endTime << ">";
    EXPECT_EQ(line.substr(blank + 1), c.status) << line;
}

const char kUpdateTarget[] = "/dl/info/update.ini?p=";
const wchar_t kUpdateUrl[] = L"http://{nginx}/dl/info/update.ini";
// The file name from the update information takes the place of the last part of the update URL's
// path, and a query in that URL is dropped, as the own_query case shows.
const wchar_t kSetupUrl[] = L"http://{nginx}/dl/info/VLQSetup.msi";

// A host name that cannot be resolved gives the connection message, while a refused connection
// gives the same message as a missing file; neither leaves a line in nginx's log. The last
// argument makes each case's name part of its test's name, so names must be unique and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateCheckAgainstNginx,
    ::testing::Values(
        Case{"newer", L"5.1", kUpdateUrl, true, nullptr, kSetupUrl, kUpdateTarget, "200"},
        Case{"not_installed", L"0", kUpdateUrl, true, nullptr, kSetupUrl, kUpdateTarget, "200"},
        Case{"installed_without_version", L"", kUpdateUrl, true, nullptr, kSetupUrl, kUpdateTarget, "200"},
        Case{"equal", L"5.2", kUpdateUrl, false, kAlreadyLatest, nullptr, kUpdateTarget, "200"},
        Case{"older_offered", L"5.3", kUpdateUrl, false, kAlreadyLatest, nullptr, kUpdateTarget, "200"},
        // Numbers, not fields: 5.10 is 5.1.
        Case{"installed_5_10_offered_5_9", L"5.10", L"http://{nginx}/dl/info/v59.ini", true, nullptr, kSetupUrl,
             "/dl/info/v59.ini?p=", "200"},
        Case{"installed_5_9_offered_5_10", L"5.9", L"http://{nginx}/dl/info/v510.ini", false, kAlreadyLatest,
             nullptr, "/dl/info/v510.ini?p=", "200"},
        // The operating-system test comes before the version comparison.
        Case{"os_too_old", L"5.2", L"http://{nginx}/dl/info/newos.ini", false, kUpgradeOS, nullptr,
             "/dl/info/newos.ini?p=", "200"},
        // Port and scheme of the URL are not used: plain HTTP on port 80 (nothing listens elsewhere).
        Case{"port_in_url", L"5.1", L"http://{nginx}:8080/dl/info/update.ini", true, nullptr,
             L"http://{nginx}:8080/dl/info/VLQSetup.msi", kUpdateTarget, "200"},
        Case{"https_scheme", L"5.1", L"https://{nginx}/dl/info/update.ini", true, nullptr,
             L"https://{nginx}/dl/info/VLQSetup.msi", kUpdateTarget, "200"},
        Case{"https_scheme_and_port", L"5.1", L"https://{nginx}:443/dl/info/update.ini", true, nullptr,
             L"https://{nginx}:443/dl/info/VLQSetup.msi", kUpdateTarget, "200"},
        // The URL's own query stays, the time parameter follows it.
        Case{"own_query", L"5.1", L"http://{nginx}/dl/info/update.ini?x=1", true, nullptr, kSetupUrl,
             "/dl/info/update.ini?x=1?p=", "200"},
        Case{"missing_file", L"5.1", L"http://{nginx}/dl/info/absent.ini", false, kInfoNotFound, nullptr,
             "/dl/info/absent.ini?p=", "404"},
        Case{"redirect_not_followed", L"5.1", L"http://{nginx}/dl/info/moved.ini", false, kInfoNotFound, nullptr,
             "/dl/info/moved.ini?p=", "302"},
        Case{"server_error", L"5.1", L"http://{nginx}/dl/info/broken.ini", false, kInfoNotFound, nullptr,
             "/dl/info/broken.ini?p=", "500"},
        Case{"server_root", L"5.1", L"http://{nginx}", false, kInfoNotFound, nullptr, "/?p=", "404"},
        Case{"unresolvable_host", L"5.1", L"http://missing.invalid/dl/info/update.ini", false, kConnectionProblem,
             nullptr, nullptr, nullptr},
        Case{"nothing_listening", L"5.1", L"http://{closed}/dl/info/update.ini", false, kInfoNotFound, nullptr,
             nullptr, nullptr},
        Case{"empty_file", L"5.1", L"http://{nginx}/dl/info/empty.ini", false, kInfoNotFound, nullptr,
             "/dl/info/empty.ini?p=", "200"},
        Case{"version_missing", L"5.1", L"http://{nginx}/dl/info/noversion.ini", false, kInfoNotFound, nullptr,
             "/dl/info/noversion.ini?p=", "200"},
        Case{"utf8_body", L"5.1", L"http://{nginx}/dl/info/utf8.ini", true, nullptr,
             L"http://{nginx}/dl/info/Caf%C3%A9.msi", "/dl/info/utf8.ini?p=", "200"},
        Case{"body_not_utf8", L"5.1", L"http://{nginx}/dl/info/latin1.ini", false, kInfoNotFound, nullptr,
             "/dl/info/latin1.ini?p=", "200"},
        Case{"body_at_cap", L"5.1", L"http://{nginx}/dl/info/atcap.ini", true, nullptr, kSetupUrl,
             "/dl/info/atcap.ini?p=", "200"},
        Case{"body_above_cap", L"5.1", L"http://{nginx}/dl/info/abovecap.ini", false, kInfoNotFound, nullptr,
             "/dl/info/abovecap.ini?p=", "200"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
