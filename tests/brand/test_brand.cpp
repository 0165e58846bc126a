// RegisterBrand as the program runs it: the application object named by the
// toolkit after the file the process was started as, a real X server, a real
// store under a private configuration home.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>

#include "app/app.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_catcher.h"
#include "tests/support/shared.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What a run under each name finds and leaves in the store; the runs share one
// store and go in this order.
struct ProgramRun {
    const wchar_t* programName;
    std::optional<std::wstring> brandBefore;
    std::wstring brandAfter;
    bool brandMissing;
};

const ProgramRun kRuns[] = {
    {L"ACMEVLQDownloader", std::nullopt, L"ACME", false},
    {L"Setup", std::wstring(L"ACME"), L"", true},
};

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
    std::getline(in, first, '\0');
    return fs::path(first).filename().string();
}

fs::path UserStore() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return fs::path(configHome ? configHome : "") / "tessaloom-registry" / "HKEY_CURRENT_USER.ini";
}

// The brand as the toolkit's own INI reader finds it in the store file.
std::optional<std::wstring> StoredBrand() {
    if (!fs::exists(UserStore())) return std::nullopt;
    wxFileInputStream in(UserStore().string());
    if (!in.IsOk()) return std::nullopt;
    wxFileConfig config(in);
    wxString brand;
    if (!config.Read("/Software/R9Solutions/General Information/TarnwickWebBrand", &brand)) return std::nullopt;
    return brand.ToStdWstring();
}

void ExpectMessagesOfRun(const ProgramRun& run, const std::vector<CaughtMessage>& messages) {
    if (!run.brandMissing) {
        EXPECT_TRUE(messages.empty()) << "first: " << wxString(messages.front().text);
        return;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, rig::texts::kBrandNotFound);
    EXPECT_EQ(messages[0].caption, rig::texts::kCaption);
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

    EXPECT_EQ(StoredBrand(), std::optional<std::wstring>(run->brandAfter));
    ExpectMessagesOfRun(*run, catcher.messages);
    EXPECT_EQ(App().GetSplash(), nullptr);
    EXPECT_TRUE(wxTopLevelWindows.empty()) << "no window exists before the splash";
}

// Ends the process with a message should the brand step not come back in time.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) {
        std::signal(SIGALRM, [](int) {
            static const char message[] = "the brand step still runs after its time: it waits on the store\n";
            (void)!write(2, message, sizeof message - 1);
            _exit(1);
        });
        alarm(seconds);
    }
    ~Watchdog() { alarm(0); }
};

// A store that cannot be written, or that no writer of ours made (nesting the
// toolkit's INI class cannot free, a FIFO that would never deliver), is left
// as it is; the user hears nothing of it and the run goes on.
TEST(RegisterBrand, AStoreThatCannotBeWrittenCostsNoMessageAndTheRunGoesOn) {
    const ProgramRun* run = ThisRun();
    ASSERT_NE(run, nullptr);
    std::string deep = "[a";
    for (int i = 0; i < 150000; ++i) deep += "/a";
    deep += "]\n";
    enum class Kind { FileForFolder, NestedStore, Fifo };
    for (const Kind kind : {Kind::FileForFolder, Kind::NestedStore, Kind::Fifo}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const rig::TempFolder folder;
        const fs::path& root = folder.Path();
        fs::path configHome = root / "config";
        fs::path obstacle = root / "config" / "tessaloom-registry" / "HKEY_CURRENT_USER.ini";
        std::string contents = deep;
        if (kind == Kind::FileForFolder) {
            obstacle = root / "blocker";
            configHome = obstacle / "config";
            contents = "a regular file where a folder should be\n";
        }
        fs::create_directories(obstacle.parent_path());
        if (kind == Kind::Fifo)
            ASSERT_EQ(mkfifo(obstacle.c_str(), 0600), 0);
        else
            ASSERT_TRUE(rig::WriteFileBytes(obstacle, contents));

        MessageCatcher catcher;
        {
            const rig::EnvironmentOverride storeHere("XDG_CONFIG_HOME", configHome.string());
            const Watchdog watchdog(20);
            App().RegisterBrand();
        }

        ExpectMessagesOfRun(*run, catcher.messages);
        if (kind != Kind::Fifo) EXPECT_EQ(rig::ReadFileBytes(obstacle), contents);
        size_t entries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            (void)entry;
            ++entries;
        }
        // Nothing but the obstacle and its folders; the lock file of a store folder that exists is the writer's own.
        EXPECT_LE(entries, kind == Kind::FileForFolder ? 1u : 4u);
    }
}

}  // namespace
