// The file store behind the registry calls: where it lives, how names are
// spelt in it, and what other writers, dead or alive, can do to it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry.h"
#include "tests/support/registry_store_support.h"
#include "utilities/registry.h"

using namespace platform;
namespace store = platform::registry_store;
namespace fs = std::filesystem;

namespace {

const wchar_t kBrandKey[] = L"Software\\R9Solutions\\General Information";
const wchar_t kBrandValue[] = L"TarnwickWebBrand";

// Opens the brand key, creates it only if that fails, then sets the value. False means that no key
// could be had or that the write failed. The object starts on the machine root, which Open or
// Create replaces.
bool SetBrand(const wchar_t* brand) {
    CRegistry key(kHKeyLocalMachine);
    if (!key.Open(kHKeyCurrentUser, kBrandKey, kKeyAllAccess) && !key.Create(kHKeyCurrentUser, kBrandKey))
        return false;
    return key.SetStringValue(kBrandValue, brand);
}

// Lists the files whose names begin with the store's name and one more dot, such as
// HKEY_CURRENT_USER.ini.Ab12Cd. The store itself and the lock file do not match. The folder must
// exist, or the iterator throws.
std::vector<fs::path> TemporaryStores(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("HKEY_CURRENT_USER.ini.", 0) == 0) found.push_back(entry.path());
    return found;
}

TEST(RegistryStore, FolderFollowsTheBaseDirectoryConvention) {
    struct Case {
        const char* configHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/srv/conf", "/home/u", "/srv/conf/tessaloom-registry"},
        {nullptr, "/home/u", "/home/u/.config/tessaloom-registry"},
        {"", "/home/u", "/home/u/.config/tessaloom-registry"},
        {"relative/conf", "/home/u", "/home/u/.config/tessaloom-registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configHome ? c.configHome : "(unset)");
        const rig::EnvironmentOverride configHome(
            "XDG_CONFIG_HOME", c.configHome ? std::optional<std::string>(c.configHome) : std::nullopt);
        const rig::EnvironmentOverride home("HOME", std::string(c.home));
        // Only an absolute path in the first variable is used. Unset, empty and relative all lead
        // to .config below the home folder.
        EXPECT_EQ(store::StoreFolder(), fs::path(c.folder));
    }
    EXPECT_EQ(store::StoreFile("/x", L"HKEY_CURRENT_USER"), fs::path("/x/HKEY_CURRENT_USER.ini"));
}

TEST(RegistryStore, EncodedTextsHoldNothingTheIniSyntaxReads) {
    const std::vector<std::wstring> texts = {
        L"a\\b/c=d[e]f#g;h\"i$j@k!l%m", L" edge ", L"..", L"\u00E6\U0001F600", L"\n\t\r", L"",
        std::wstring(1, static_cast<wchar_t>(0xDFFF)),
    };
    for (const std::wstring& text : texts) {
        // Names and values have separate encoders but share one decoder, which must bring back the
        // exact text from either.
        for (const std::wstring& encoded : {store::EncodeName(text), store::EncodeValue(text)}) {
            // The percent sign is missing from this list because it introduces the escapes and so
            // has to appear.
            EXPECT_EQ(encoded.find_first_of(L"\\/=[]#;\"$@!\n\t\r"), std::wstring::npos);
            for (wchar_t c : encoded) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<unsigned>(c);
            // front() and back() are undefined on an empty string. Spaces at the ends would be
            // lost to an INI reader that trims.
            if (!encoded.empty()) {
                EXPECT_NE(encoded.front(), L' ');
                EXPECT_NE(encoded.back(), L' ');
            }
            const std::optional<std::wstring> decoded = store::Decode(encoded);
            EXPECT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded.value_or(L""), text);
        }
        EXPECT_NE(store::EncodeName(text).rfind(L".", 0), 0u) << "a key name may not start with a dot";
    }
    // The default value, whose name is empty, is spelt "@", so a value really named "@" needs
    // another spelling or the two would share one entry.
    EXPECT_EQ(store::EncodeValueName(L""), L"@");
    EXPECT_NE(store::EncodeValueName(L"@"), L"@");
    EXPECT_EQ(store::EncodeName(L"General Information"), L"General Information");
}

TEST(RegistryStore, DecodingRefusesMalformedText) {
    struct Case {
        const wchar_t* text;
        std::optional<std::wstring> decoded;
    };
    // Escapes are bytes of UTF-8: C3 A6 gives U+00E6, and ED A0 80 gives the lone surrogate D800,
    // which strict UTF-8 forbids but names here may hold. Refused are cut-off or non-hex escapes,
    // a lead byte without its follower, a follower alone, C0 80 as an overlong zero, F4 90 80 80
    // as 0x110000, past the last code point 0x10FFFF, and a five-byte form.
    const Case cases[] = {
        {L"%41%42", L"AB"},
        {L"%c3%a6", L"\u00E6"},
        {L"\u00E6 raw", L"\u00E6 raw"},
        {L"%ED%A0%80", std::wstring(1, static_cast<wchar_t>(0xD800))},
        {L"%", std::nullopt},
        {L"%4", std::nullopt},
        {L"%G1", std::nullopt},
        {L"%C3", std::nullopt},
        {L"%C3%41", std::nullopt},
        {L"%C0%80", std::nullopt},
        {L"%F4%90%80%80", std::nullopt},
        {L"%F8%88%80%80%80", std::nullopt},
        {L"%80", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::wstring> decoded = store::Decode(c.text);
        EXPECT_EQ(decoded.has_value(), c.decoded.has_value()) << std::string(c.text, c.text + wcslen(c.text));
        if (decoded && c.decoded) {
            EXPECT_EQ(*decoded, *c.decoded);
        }
    }
}

TEST(RegistryStore, AWriterKilledMidSaveLeavesThePreviousStoreWhole) {
    ScopedConfigHome home;
    ASSERT_TRUE(SetBrand(L"OLD"));
    // A value outside the brand key, to show that the rest of the store survives the killed writer
    // as well.
    ASSERT_EQ(RegSetStringValueEx(kHKeyCurrentUser, L"Keep", L"kept"), kErrorSuccess);
    const std::string before = rig::ReadFileBytes(home.UserStore());
    ASSERT_GT(before.size(), 10u);

    // The child may write half of what the store holds now: the system kills it
    // (SIGXFSZ) in the middle of writing the new, larger store.
    const rlim_t limit = before.size() / 2;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The limit holds for this child alone. With a store of 100 bytes it may write 50 to a
        // file while the new value needs 400, so the signal comes during the save.
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        const std::wstring large(before.size() * 4, L'N');
        SetBrand(large.c_str());
        // Reached only if the writer survives, in which case the WIFSIGNALED check below fails.
        // Without _exit the child would go on running the test as a second parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was meant to die mid-write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // New contents go to a file of their own beside the store, so the cut falls there and the
    // store keeps its old bytes.
    const std::vector<fs::path> strays = TemporaryStores(home.Folder());
    ASSERT_EQ(strays.size(), 1u) << "the killed writer's half-written file";
    // The system lets the write fill the file up to the limit and signals at the next attempt,
    // hence the exact size.
    EXPECT_EQ(fs::file_size(strays[0]), limit);

    EXPECT_EQ(rig::ReadFileBytes(home.UserStore()), before);
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"OLD");
    EXPECT_EQ(UserValue(L"", L"Keep"), L"kept");

    // The lock died with the writer; the next one goes ahead and leaves the stray alone.
    ASSERT_TRUE(SetBrand(L"NEW"));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"NEW");
    EXPECT_EQ(UserValue(L"", L"Keep"), L"kept");
    // The same size as before: the later save neither reused nor removed the stray.
    EXPECT_EQ(fs::file_size(strays[0]), limit);
}

TEST(RegistryStore, AStrayTemporaryFileIsNotWhatReadersSee) {
    ScopedConfigHome home;
    ASSERT_TRUE(SetBrand(L"ACME"));
    const fs::path stray = home.Folder() / "HKEY_CURRENT_USER.ini.Ab12Cd";
    // Carries the real section and value name but another value, and breaks off without a newline,
    // so a reader that picked it up would return HALF.
    rig::WriteFileBytes(stray, "[Software/R9Solutions/General Information]\nTarnwickWebBrand=HALF");

    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");
    ASSERT_TRUE(SetBrand(L"BETA"));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"BETA");
    EXPECT_EQ(rig::ReadFileBytes(stray), "[Software/R9Solutions/General Information]\nTarnwickWebBrand=HALF");
}

TEST(RegistryStore, ConcurrentWritersLoseNoValue) {
    ScopedConfigHome home;
    // Three processes with eight values each give 24 names, w0v0 to w2v7. Each save rewrites the
    // whole store, so a writer that did not hold the lock from reading to saving would drop what
    // another had just added.
    constexpr int kWriters = 3;
    constexpr int kValues = 8;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Each way out of this block is an _exit. A child that fell through would fork writers of
        // its own and go on to the parent's checks.
        if (child == 0) {
            for (int i = 0; i < kValues; ++i) {
                CRegistry key(nullptr);
                const std::wstring name = L"w" + std::to_wstring(w) + L"v" + std::to_wstring(i);
                if (!key.Create(kHKeyCurrentUser, kBrandKey) || !key.SetStringValue(name.c_str(), name.c_str()))
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    // All writers must have ended before the values are read, or one that is merely late would
    // look like a lost value.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i) {
            const std::wstring name = L"w" + std::to_wstring(w) + L"v" + std::to_wstring(i);
            EXPECT_EQ(UserValue(kBrandKey, name), name);
        }
    // A save that succeeds leaves no temporary file behind, even with others writing at the same
    // time.
    EXPECT_TRUE(TemporaryStores(home.Folder()).empty());
}

// A store this program never wrote is left exactly as it is and read as no
// store at all: no write goes through it, and the writer neither waits nor crashes.
TEST(RegistryStore, WhatNoWriterMadeIsRefusedAndKept) {
    struct Case {
        const char* name;
        std::string contents;  // empty: a FIFO stands at the store's name
    };
    // Builds one section name of 150,001 levels; a reader that called itself once per level could
    // run out of stack.
    std::string deep = "[a";
    for (int i = 0; i < 150000; ++i) deep += "/a";
    const Case cases[] = {
        {"section nested 150,000 deep", deep + "]\nx=1\n"},
        {"a megabyte of empty lines", std::string(1024 * 1024, '\n')},
        {"a FIFO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfigHome home;
        fs::create_directories(home.Folder());
        // Opening a FIFO for reading normally blocks until somebody opens it for writing, and here
        // nobody does.
        if (c.contents.empty())
            ASSERT_EQ(mkfifo(home.UserStore().c_str(), 0600), 0);
        else
            rig::WriteFileBytes(home.UserStore(), c.contents);

        // In a child, so that a writer stuck at the FIFO fails the test instead of hanging it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HKEY key = nullptr;
            // All three calls must report that the store cannot be read, not that the key is
            // missing. The answer leaves through the exit code, because a failed expectation in
            // the child would not count in the parent.
            const bool refused = RegCreateKeyEx(kHKeyCurrentUser, kBrandKey, &key) == store::kCannotRead &&
                                 RegOpenKeyEx(kHKeyCurrentUser, kBrandKey, kKeyAllAccess, &key) == store::kCannotRead &&
                                 RegSetStringValueEx(kHKeyCurrentUser, kBrandValue, L"ACME") == store::kCannotRead;
            _exit(refused ? 0 : 1);
        }
        int status = 0;
        pid_t ended = 0;
        // 100 polls of 50 ms make the 5 s. With WNOHANG, waitpid returns 0 while the child still
        // runs, so a 0 left in ended means that it never finished.
        for (int waited = 0; waited < 100 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++waited)
            usleep(50 * 1000);
        if (ended == 0) {
            // The second wait reaps the killed child. Its status then tells only of this kill, so
            // the checks below are skipped.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the registry calls still wait after 5 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "the registry calls crashed (signal " << WTERMSIG(status) << ")";
        // An exit code exists only after a normal exit; -1 stands for a death by signal and cannot
        // equal 0.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "a call did not report an unreadable store";
        // The FIFO has no contents to compare, and reading it would block the test itself.
        if (!c.contents.empty()) {
            EXPECT_TRUE(rig::ReadFileBytes(home.UserStore()) == c.contents) << "the store was changed";
        }
        EXPECT_TRUE(TemporaryStores(home.Folder()).empty());
    }
}

TEST(RegistryStore, AWriterGivesUpWhenTheStoreStaysLocked) {
    ScopedConfigHome home;
    ASSERT_TRUE(SetBrand(L"ACME"));
    // The limit applies to the whole process, and a failing ASSERT returns early. The destructor
    // puts 5 s back either way, so later tests do not inherit the short wait.
    struct RestoreLimit {
        ~RestoreLimit() { store::SetLockWaitLimit(std::chrono::seconds(5)); }
    } restore;
    store::SetLockWaitLimit(std::chrono::milliseconds(100));

    // The first SetBrand left the lock file behind; without O_CREAT this open fails if it is not
    // there.
    const int lockFile = open((home.Folder() / "HKEY_CURRENT_USER.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lockFile, 0);
    // A flock lock belongs to the open file, not to the process, so a writer in this same process
    // that opens the lock file itself is still shut out.
    ASSERT_EQ(flock(lockFile, LOCK_EX), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(kHKeyCurrentUser, kBrandKey, kKeyAllAccess, &key), kErrorSuccess) << "readers never wait";
    // After 100 ms the write gives up with an error of its own, and the handle stays usable: the
    // same one succeeds below once the lock is gone.
    EXPECT_EQ(RegSetStringValueEx(key, kBrandValue, L"BETA"), store::kTimeout);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyEx(kHKeyCurrentUser, L"Software\\New", &created), store::kTimeout);
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");

    // Closing the only descriptor of the open file releases the lock.
    close(lockFile);
    EXPECT_EQ(RegSetStringValueEx(key, kBrandValue, L"BETA"), kErrorSuccess);
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"BETA");
    EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

}  // namespace
