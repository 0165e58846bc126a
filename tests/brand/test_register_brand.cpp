// RegisterBrand as the program runs it: the application object named by the
// toolkit after the file the process was started as, a real X server, a real
// store under a private configuration home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>

#include "app/app.h"
#include "message_catcher.h"

namespace fs = std::filesystem;

namespace {

// What a run under each name finds and leaves in the store; the runs share one
// store and go in this order.
struct ProgramRun {
    const wchar_t* programName;
    // No value means the store holds no brand at all, which is distinct from a brand stored as an
    // empty string.
    std::optional<std::wstring> brandBefore;
    std::wstring brandAfter;
    bool brandMissing;
};

// The ACME left by the first run is what the Setup run expects to find, so Setup started against
// an empty store fails its brandBefore check.
const ProgramRun kRuns[] = {
    {L"ACMEVLQDownloader", std::nullopt, L"ACME", false},
    {L"Setup", std::wstring(L"ACME"), L"", true},
};

// Returns a pointer into kRuns, or null for a name not in the table; the tests assert on it before
// they dereference it.
const ProgramRun* ThisRun() {
    const std::wstring name = wxTheApp->GetAppName().ToStdWstring();
    for (const ProgramRun& run : kRuns)
        if (name == run.programName) return &run;
    return nullptr;
}

CTessaLoomApp& App() { return *static_cast<CTessaLoomApp*>(wxTheApp); }

// The file the kernel says this process was started as.
std::string StartedAs() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string first;
    // Arguments in cmdline are separated by NUL bytes, so reading up to the first one yields
    // argv[0] alone: "./Setup", NUL, "-x" gives "./Setup", and the folder is cut off below.
    std::getline(in, first, '\0');
    return fs::path(first).filename().string();
}

fs::path UserStore() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An unset variable gives a relative path rather than a path built from a null pointer.
    return fs::path(configHome ? configHome : "") / "tessaloom-registry" / "HKEY_CURRENT_USER.ini";
}

// The brand as the toolkit's own INI reader finds it in the store file.
std::optional<std::wstring> StoredBrand() {
    if (!fs::exists(UserStore())) return std::nullopt;
    wxFileInputStream in(UserStore().string());
    if (!in.IsOk()) return std::nullopt;
    wxFileConfig config(in);
    wxString brand;
    // Read fails only when the entry is absent; an entry present but empty comes back as an empty
    // string, as the Setup run needs.
    if (!config.Read("/Software/R9Solutions/General Information/TarnwickWebBrand", &brand)) return std::nullopt;
    return brand.ToStdWstring();
}

void ExpectMessagesOfRun(const ProgramRun& run, const std::vector<CaughtMessage>& messages) {
    if (!run.brandMissing) {
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(messages.empty()) << "first: " << wxString(messages.front().text);
        return;
    }
    // Guards the indexing below; a failure leaves this helper only, and the calling test carries
    // on.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Brand not found!");
    EXPECT_EQ(messages[0].caption, L"Message");
    EXPECT_EQ(messages[0].style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
    EXPECT_FALSE(messages[0].hasParent);
    EXPECT_FALSE(messages[0].splashOpen) << "the box must not stand above a splash";
}

TEST(RegisterBrand, TheToolkitNamesTheProgramAfterTheFileItWasStartedAs) {
    EXPECT_EQ(wxTheApp->GetAppName().ToStdString(), StartedAs());
    EXPECT_NE(ThisRun(), nullptr) << "started under a name this test does not know";
}

TEST(RegisterBrand, RecordsTheBrandOfTheNameItRunsUnder) {
    const ProgramRun* run = ThisRun();
    ASSERT_NE(run, nullptr);
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(configHome && configHome[0] == '/') << "runs only with a private configuration home";
    EXPECT_EQ(StoredBrand(), run->brandBefore);

    MessageCatcher catcher;
    App().RegisterBrand();

    // Wrapped in an optional so that Setup's empty brand must really be stored: a missing entry
    // would not compare equal.
    EXPECT_EQ(StoredBrand(), std::optional<std::wstring>(run->brandAfter));
    ExpectMessagesOfRun(*run, catcher.messages);
    EXPECT_EQ(App().GetSplash(), nullptr);
    EXPECT_TRUE(wxTopLevelWindows.empty()) << "no window exists before the splash";
}

TEST(RegisterBrand, AStoreThatCannotBeWrittenCostsNoMessageAndTheRunGoesOn) {
    const ProgramRun* run = ThisRun();
    ASSERT_NE(run, nullptr);
    std::string pattern = (fs::temp_directory_path() / "tessaloom-brand-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path blocker = root / "blocker";
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // RegisterBrand runs.
    std::ofstream(blocker) << "a regular file where a folder should be\n";

    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::optional<std::string> savedHome = configHome ? std::optional<std::string>(configHome) : std::nullopt;
    // A path beneath a regular file cannot be created, so the store's folder cannot come into
    // being.
    setenv("XDG_CONFIG_HOME", (blocker / "config").c_str(), 1);
    MessageCatcher catcher;
    App().RegisterBrand();
    if (savedHome)
        setenv("XDG_CONFIG_HOME", savedHome->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    // The same messages are expected as with a writable store: none for ACMEVLQDownloader, one box
    // for Setup.
    ExpectMessagesOfRun(*run, catcher.messages);
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "a regular file where a folder should be\n");
    // The blocker must be the sole entry, so nothing was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
    fs::remove_all(root);
}

}  // namespace
