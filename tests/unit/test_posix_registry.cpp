// The registry key wrapper and the registry calls over the per-user stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include "platform/registry.h"
#include "tests/support/registry_store_support.h"
#include "tests/tables/registry_cases.h"
#include "tests/tables/registry_close.h"
#include "utilities/registry.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const wchar_t kBrandKey[] = L"Software\\R9Solutions\\General Information";
const wchar_t kBrandValue[] = L"TarnwickWebBrand";
// The Windows KEY_READ mask; the bit for setting values, 0x0002, is not in it.
constexpr REGSAM kKeyRead = 0x20019;

// The same values the Windows backend stores as REG_SZ of the listed sizes come
// back unchanged from the file store.
TEST(Registry, StringValuesOfTheSharedTableRoundTrip) {
    // Declared before any key so that it is destroyed last, after the keys on its store have
    // closed.
    ScopedConfigHome home;
    CRegistry key(kHKeyLocalMachine);
    ASSERT_TRUE(OpenOrCreateKey(key, kHKeyCurrentUser, kBrandKey));
    for (const auto& c : kRegistryStringCases) {
        // All cases go through one key object and one value name, so each text also has to replace
        // the one before it completely.
        ASSERT_TRUE(key.SetStringValue(kBrandValue, c.value)) << c.label;
        EXPECT_EQ(UserValue(kBrandKey, kBrandValue), std::wstring(c.value)) << c.label;
    }
}

TEST(Registry, MissingKeyFailsToOpenThenCreateMakesItAndPersistsIt) {
    ScopedConfigHome home;
    {
        CRegistry key(kHKeyLocalMachine);
        EXPECT_FALSE(key.Open(kHKeyCurrentUser, kBrandKey, kKeyAllAccess));
        // The object was built on the machine root. After the failed Open it must hold no key, or
        // this write would land in that root.
        EXPECT_FALSE(key.SetStringValue(kBrandValue, L"X"));
        EXPECT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
    }
    // Creating the key is enough to write the file, although no value has been set.
    ASSERT_TRUE(fs::is_regular_file(home.UserStore()));

    // An empty key lives on in the file, parents included, for a later run.
    for (const wchar_t* path : {L"Software", L"Software\\R9Solutions", kBrandKey}) {
        CRegistry key(nullptr);
        EXPECT_TRUE(key.Open(kHKeyCurrentUser, path, kKeyAllAccess)) << std::string(path, path + wcslen(path));
    }
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), std::nullopt);

    // Creating an existing key opens it and keeps what it holds.
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
        EXPECT_TRUE(key.SetStringValue(kBrandValue, L"ACME"));
    }
    CRegistry again(nullptr);
    EXPECT_TRUE(again.Create(kHKeyCurrentUser, kBrandKey));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");
}

TEST(Registry, OpenFailsForEveryKeyThatIsNotThere) {
    ScopedConfigHome home;
    // Starts as a valid root so that null afterwards shows that the failing call cleared it.
    HKEY handle = kHKeyUsers;
    EXPECT_NE(RegOpenKeyEx(kHKeyCurrentUser, kBrandKey, kKeyAllAccess, &handle), kErrorSuccess);
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(fs::exists(home.Folder())) << "opening must not create the store";

    {
        CRegistry key(nullptr);
        // Gives the store a file with real keys in it, so the paths below fail because the lookup
        // finds no match and not because there is no store.
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, L"Software\\R9Solutions\\Other"));
    }
    const std::vector<const wchar_t*> missing = {
        kBrandKey,                                                // a sibling exists
        L"Software\\R9Solutions\\Other\\Deeper",                  // below an existing key
        L"Software\\R9Solution",                                  // a prefix of a name
        L"R9Solutions",                                           // a name at the wrong level
    };
    for (const wchar_t* path : missing) {
        CRegistry key(nullptr);
        EXPECT_FALSE(key.Open(kHKeyCurrentUser, path, kKeyAllAccess)) << std::string(path, path + wcslen(path));
    }
    // Another root has a store of its own.
    CRegistry machine(nullptr);
    EXPECT_FALSE(machine.Open(kHKeyLocalMachine, L"Software\\R9Solutions\\Other", kKeyAllAccess));
}

TEST(Registry, EachRunOverwritesTheValueAndKeepsEverythingElse) {
    ScopedConfigHome home;
    {
        CRegistry other(nullptr);
        ASSERT_TRUE(other.Create(kHKeyCurrentUser, L"Software\\Elsewhere"));
        ASSERT_TRUE(other.SetStringValue(L"Keep", L"kept"));
    }
    {
        CRegistry key(nullptr);
        // The brand key gets a second value, so the runs below can harm an entry in the same
        // section as well as one in another section.
        ASSERT_TRUE(OpenOrCreateKey(key, kHKeyCurrentUser, kBrandKey));
        ASSERT_TRUE(key.SetStringValue(L"Neighbour", L"n"));
    }

    // The empty brand comes last: it must be stored as an empty value, not removed, and the check
    // of the raw file below expects to find it so.
    const std::vector<const wchar_t*> runs = {L"ACME", L"BETA", L""};
    for (const wchar_t* brand : runs) {
        CRegistry key(kHKeyLocalMachine);
        ASSERT_TRUE(OpenOrCreateKey(key, kHKeyCurrentUser, kBrandKey));
        EXPECT_TRUE(key.SetStringValue(kBrandValue, brand));
        EXPECT_EQ(UserValue(kBrandKey, kBrandValue), brand);
        EXPECT_EQ(UserValue(kBrandKey, L"Neighbour"), L"n");
        EXPECT_EQ(UserValue(L"Software\\Elsewhere", L"Keep"), L"kept");
    }

    // The file is plain INI that the toolkit's own reader understands.
    wxFileInputStream in(home.UserStore().string());
    ASSERT_TRUE(in.IsOk());
    wxFileConfig config(in);
    // The preset text tells an entry read as empty from one that was not found, which would not
    // yield "".
    wxString stored = "unset";
    EXPECT_TRUE(config.Read("/Software/R9Solutions/General Information/TarnwickWebBrand", &stored));
    EXPECT_EQ(stored, "");
    EXPECT_EQ(config.Read("/Software/Elsewhere/Keep", ""), "kept");
}

TEST(Registry, KeyAndValueNamesIgnoreLetterCase) {
    ScopedConfigHome home;
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
        ASSERT_TRUE(key.SetStringValue(kBrandValue, L"ACME"));
    }
    CRegistry key(nullptr);
    ASSERT_TRUE(key.Open(kHKeyCurrentUser, L"SOFTWARE\\r9solutions\\GENERAL information", kKeyAllAccess));
    // Writes under another spelling and reads back under the first one: a second entry beside the
    // old one would leave ACME to be found.
    ASSERT_TRUE(key.SetStringValue(L"tarnwickwebbrand", L"BETA"));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"BETA");
    CRegistry same(nullptr);
    // Create must find the existing key in this spelling too, and keep its value, instead of
    // adding a twin section.
    EXPECT_TRUE(same.Create(kHKeyCurrentUser, L"software\\R9SOLUTIONS\\general information"));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"BETA");
}

// Texts that mean something to INI files, to the toolkit's reader or to our
// own spelling of them.
const std::vector<std::wstring> kAwkwardTexts = {
    L"plain",
    L"back\\slash",
    L"a/b",
    L"..",
    L".hidden",
    L"key=value",
    L"[group]",
    L"#not a comment",
    L";not a comment",
    L"\"quoted\"",
    L"'single'",
    L"%41 percent",
    L"$HOME and ${HOME} and %HOME%",
    L"@",
    L"!immutable",
    L"  spaces at both ends  ",
    L"line\nbreak\r\nand\ttab",
    L"\u00C6r\u00F8 \u65E5\u672C \U0001F600",
    std::wstring(1, static_cast<wchar_t>(0xD800)) + L"lone surrogate",
    L"~",
};

TEST(Registry, AnyKeyNameValueNameAndValueRoundTrips) {
    ScopedConfigHome home;
    for (const std::wstring& text : kAwkwardTexts) {
        // The index comes from the element's address, which works only while the loop variable is
        // a reference into the vector.
        SCOPED_TRACE(testing::Message() << "text #" << (&text - kAwkwardTexts.data()));
        // A backslash separates key names, so a text that holds one cannot be a single key name.
        // It is still tried below as a value name and as a value.
        if (text.find(L'\\') == std::wstring::npos) {
            const std::wstring path = L"Software\\" + text;
            CRegistry key(nullptr);
            ASSERT_TRUE(key.Create(kHKeyCurrentUser, path.c_str()));
            ASSERT_TRUE(key.SetStringValue(text.c_str(), text.c_str()));
            EXPECT_EQ(UserValue(path, text), text);
            CRegistry reopened(nullptr);
            EXPECT_TRUE(reopened.Open(kHKeyCurrentUser, path.c_str(), kKeyAllAccess));
        }
        CRegistry shared(nullptr);
        ASSERT_TRUE(shared.Create(kHKeyCurrentUser, L"Software\\Shared"));
        // The brackets make each value differ from its name, so an entry that came back under the
        // wrong name would show. Reading waits until all texts are written, to catch a later one
        // that overwrites an earlier one.
        ASSERT_TRUE(shared.SetStringValue(text.c_str(), (L"<" + text + L">").c_str()));
    }
    // Names that differ only in how they would be spelt in the file stay apart.
    for (const std::wstring& text : kAwkwardTexts)
        EXPECT_EQ(UserValue(L"Software\\Shared", text), L"<" + text + L">");
    // The key named ".." is a key of its own, not a way up.
    CRegistry up(nullptr);
    ASSERT_TRUE(up.Open(kHKeyCurrentUser, L"Software\\..", kKeyAllAccess));
    EXPECT_EQ(UserValue(L"Software\\..", L".."), L"..");
}

TEST(Registry, DefaultValueAndRootValuesAreStoredLikeAnyOther) {
    ScopedConfigHome home;
    CRegistry key(nullptr);
    ASSERT_TRUE(key.Create(kHKeyCurrentUser, L"Software"));
    // A null name addresses the key's default value, which reads back under the empty name. A
    // value really named "@" is a separate one, so neither write may replace the other.
    EXPECT_TRUE(key.SetStringValue(nullptr, L"default"));
    EXPECT_TRUE(key.SetStringValue(L"@", L"at sign"));
    EXPECT_EQ(UserValue(L"Software", L""), L"default");
    EXPECT_EQ(UserValue(L"Software", L"@"), L"at sign");

    // A predefined root serves as an open key without being opened first; its values belong to the
    // empty key path.
    EXPECT_EQ(RegSetStringValueEx(kHKeyCurrentUser, L"AtRoot", L"r"), kErrorSuccess);
    EXPECT_EQ(UserValue(L"", L"AtRoot"), L"r");
}

TEST(Registry, MalformedKeyPathsAreRefusedAndCreateNothing) {
    ScopedConfigHome home;
    // A separator at the start, or two in a row, makes an empty key name. The whole path is
    // refused before anything is stored, so even the valid first part, Software, is not created.
    for (const wchar_t* path : {L"\\Software", L"Software\\\\R9Solutions", L"Software\\\\", L"\\"}) {
        CRegistry key(nullptr);
        EXPECT_FALSE(key.Create(kHKeyCurrentUser, path)) << std::string(path, path + wcslen(path));
    }
    EXPECT_FALSE(fs::exists(home.UserStore()));

    // One trailing separator names the same key.
    CRegistry key(nullptr);
    ASSERT_TRUE(key.Create(kHKeyCurrentUser, L"Software\\R9Solutions\\"));
    CRegistry same(nullptr);
    EXPECT_TRUE(same.Open(kHKeyCurrentUser, L"Software\\R9Solutions", kKeyAllAccess));
}

TEST(Registry, SubKeysResolveBelowAnOpenedKey) {
    ScopedConfigHome home;
    CRegistry software(nullptr);
    ASSERT_TRUE(software.Create(kHKeyCurrentUser, L"Software"));

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyEx(kHKeyCurrentUser, L"Software", kKeyAllAccess, &parent), kErrorSuccess);
    HKEY child = nullptr;
    // The path is taken from the parent handle, not from the root: Software plus
    // R9Solutions\\General Information is the brand key.
    ASSERT_EQ(RegCreateKeyEx(parent, L"R9Solutions\\General Information", &child), kErrorSuccess);
    EXPECT_EQ(RegSetStringValueEx(child, kBrandValue, L"ACME"), kErrorSuccess);
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");

    // An empty or missing sub-key opens the key itself.
    HKEY self = nullptr;
    ASSERT_EQ(RegOpenKeyEx(child, L"", kKeyAllAccess, &self), kErrorSuccess);
    EXPECT_EQ(RegSetStringValueEx(self, L"Other", L"o"), kErrorSuccess);
    EXPECT_EQ(UserValue(kBrandKey, L"Other"), L"o");

    // Each open gives a handle to close. self and child name the same key, yet closing self must
    // leave child valid for its own close.
    for (HKEY handle : {self, child, parent}) EXPECT_EQ(RegCloseKey(handle), kErrorSuccess);
}

TEST(Registry, AKeyOpenedForReadingTakesNoValues) {
    ScopedConfigHome home;
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
        ASSERT_TRUE(key.SetStringValue(kBrandValue, L"ACME"));
    }
    CRegistry reader(nullptr);
    // Opening for reading succeeds; the access asked for stays with the handle, and it is the
    // later write that gets refused.
    ASSERT_TRUE(reader.Open(kHKeyCurrentUser, kBrandKey, kKeyRead));
    EXPECT_FALSE(reader.SetStringValue(kBrandValue, L"BETA"));
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");
}

TEST(Registry, HandlesAreClosedExactlyOnce) {
    ScopedConfigHome home;
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
    }

    // The handle given to the constructor is the object's to close.
    HKEY given = nullptr;
    // Opened with the plain call so that the raw handle can still be tried after the object is
    // gone.
    ASSERT_EQ(RegOpenKeyEx(kHKeyCurrentUser, kBrandKey, kKeyAllAccess, &given), kErrorSuccess);
    {
        CRegistry owner(given);
        EXPECT_TRUE(owner.SetStringValue(kBrandValue, L"through the given handle"));
    }
    EXPECT_NE(RegCloseKey(given), kErrorSuccess) << "already closed by the destructor";

    // Replaced by Open, it is left alone.
    HKEY replaced = nullptr;
    ASSERT_EQ(RegOpenKeyEx(kHKeyCurrentUser, kBrandKey, kKeyAllAccess, &replaced), kErrorSuccess);
    {
        CRegistry owner(replaced);
        ASSERT_TRUE(owner.Open(kHKeyCurrentUser, L"Software", kKeyAllAccess));
    }
    // The write proves that the handle outlived both the Open that replaced it and the destructor.
    // The first close below then succeeds and the second fails, so nothing had closed it before.
    EXPECT_EQ(RegSetStringValueEx(replaced, L"still", L"open"), kErrorSuccess);
    EXPECT_EQ(RegCloseKey(replaced), kErrorSuccess);
    EXPECT_NE(RegCloseKey(replaced), kErrorSuccess);

    // Close twice is harmless, and a closed object writes nothing.
    CRegistry key(nullptr);
    ASSERT_TRUE(key.Open(kHKeyCurrentUser, kBrandKey, kKeyAllAccess));
    key.Close();
    key.Close();
    EXPECT_FALSE(key.SetStringValue(kBrandValue, L"after close"));
    // The text from the first block is still there, which shows that the write after Close went
    // nowhere.
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"through the given handle");

    // The predefined roots are constants: closing them succeeds and changes nothing.
    for (HKEY root : {kHKeyClassesRoot, kHKeyCurrentUser, kHKeyLocalMachine, kHKeyUsers}) {
        EXPECT_EQ(RegCloseKey(root), kErrorSuccess);
        EXPECT_EQ(RegCloseKey(root), kErrorSuccess);
    }
    CRegistry stillThere(nullptr);
    EXPECT_TRUE(stillThere.Open(kHKeyCurrentUser, kBrandKey, kKeyAllAccess));
    { CRegistry machine(kHKeyLocalMachine); }
    CRegistry machineRoot(nullptr);
    // A null sub-key opens the root itself, although this test has stored nothing under it.
    EXPECT_TRUE(machineRoot.Open(kHKeyLocalMachine, nullptr, kKeyAllAccess));
}

TEST(Registry, ASecondCloseLeavesTheKeyThatReusedTheHandleOpen) {
    ScopedConfigHome home;
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, kBrandKey));
    }
    // The key has to exist beforehand. The object that created it is already destroyed, so it
    // holds no handle while the check has handles closed and reused.
    ExpectASecondCloseToLeaveTheReusedHandleOpen(kHKeyCurrentUser, kBrandKey);
}

// Ways the store's place can be made unusable; root is not stopped by
// permissions, so something else has to stand in the way.
struct BlockedStore {
    const char* name;
    // Runs once the private config home is in place and before the first registry call. As a plain
    // function pointer it takes only lambdas without captures.
    void (*block)(const ScopedConfigHome& home);
};

const BlockedStore kBlockedStores[] = {
    {"config home below a regular file",
     [](const ScopedConfigHome& home) {
         // No folder can be made below a regular file, whoever asks. The blocker lies inside
         // home.Path(), so StoreData still sees it after the variable has been moved.
         rig::WriteFileBytes(home.Path() / "blocker", "blocker\n");
         rig::SetEnvironment("XDG_CONFIG_HOME", (home.Path() / "blocker" / "config").string());
     }},
    {"store folder is a regular file",
     [](const ScopedConfigHome& home) {
         // Makes just the parent, leaving the store folder's own name free for the file that
         // blocks it.
         fs::create_directories(home.Folder().parent_path());
         rig::WriteFileBytes(home.Folder(), "blocker\n");
     }},
    {"store file is a folder",
     [](const ScopedConfigHome& home) { fs::create_directories(home.UserStore()); }},
    {"lock file is a folder",
     [](const ScopedConfigHome& home) { fs::create_directories(home.Folder() / "HKEY_CURRENT_USER.lock"); }},
};

// Every path below `root` with the contents of its files; writers may leave
// their (empty) lock file behind, and nothing else.
std::vector<std::string> StoreData(const fs::path& root) {
    std::vector<std::string> data;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Skips a lock file only if it is a regular and empty one: a lock file with contents, or
        // the folder that stands in for it in the last blocked case, is listed like the rest.
        if (entry.path().extension() == ".lock" && entry.is_regular_file() && fs::file_size(entry.path()) == 0)
            continue;
        std::string item = entry.path().string();
        // With the contents in the entry, a file changed in place shows up just as a new or
        // missing one does.
        if (entry.is_regular_file()) item += " holding " + rig::ReadFileBytes(entry.path());
        data.push_back(item);
    }
    // Directory iteration has no fixed order, and two lists can be compared only when both are
    // sorted.
    std::sort(data.begin(), data.end());
    return data;
}

TEST(Registry, AStoreThatCannotBeWrittenMakesCreateAndSetFailAndNothingElse) {
    for (const BlockedStore& blocked : kBlockedStores) {
        SCOPED_TRACE(blocked.name);
        // A new home for each case, so that one obstacle does not stand in the way of the next.
        ScopedConfigHome home;
        blocked.block(home);
        // Taken after the obstacle is in place, so the obstacle belongs to both lists and must
        // itself stay unchanged.
        const std::vector<std::string> entriesBefore = StoreData(home.Path());

        {
            // Starts on the machine root, which the last two obstacles do not block: a failed open
            // that left this handle in the object would let the next write succeed in the wrong
            // store.
            CRegistry key(kHKeyLocalMachine);
            EXPECT_FALSE(OpenOrCreateKey(key, kHKeyCurrentUser, kBrandKey));
            EXPECT_FALSE(key.SetStringValue(kBrandValue, L"ACME"));
        }  // destroying an object that holds nothing must be harmless
        EXPECT_NE(RegSetStringValueEx(kHKeyCurrentUser, kBrandValue, L"ACME"), kErrorSuccess);
        // Preset to a root again, to see that a failed create hands back null and not the old
        // content.
        HKEY handle = kHKeyUsers;
        EXPECT_NE(RegCreateKeyEx(kHKeyCurrentUser, L"Software", &handle), kErrorSuccess);
        EXPECT_EQ(handle, nullptr);

        EXPECT_EQ(StoreData(home.Path()), entriesBefore) << "nothing may be written";
    }
}

TEST(Registry, AStoreThatCannotBeReadIsNeverReplaced) {
    ScopedConfigHome home;
    fs::create_directories(home.Folder());
    // The bytes 0xFF and 0xFE occur nowhere in UTF-8, so this file cannot be read as text.
    const std::string notText = "[Software]\nBrand=\xff\xfe broken\n";
    rig::WriteFileBytes(home.UserStore(), notText);

    CRegistry key(nullptr);
    // The section is there in the file, yet one broken value makes the whole store unreadable.
    // Taking it for an empty store would let the create write a new file over it.
    EXPECT_FALSE(OpenOrCreateKey(key, kHKeyCurrentUser, L"Software"));
    EXPECT_NE(RegSetStringValueEx(kHKeyCurrentUser, L"Brand", L"ACME"), kErrorSuccess);
    // Compared byte for byte, so even a rewrite with the same entries in another form would fail.
    EXPECT_EQ(rig::ReadFileBytes(home.UserStore()), notText);
}

TEST(Registry, HandEditedStoresKeepTheirCommentsAndEntries) {
    ScopedConfigHome home;
    fs::create_directories(home.Folder());
    // The value holds a raw two-byte character, C3 A6, where an encoded text would be plain ASCII
    // with % escapes. Reading has to accept both forms.
    rig::WriteFileBytes(home.UserStore(),
                   "; edited by hand\n"
                   "[Software/Elsewhere]\n"
                   "Raw=\xc3\xa6 typed as is\n"
                   "# a note\n"
                   "Other=1\n");
    {
        CRegistry key(nullptr);
        // Creating the brand key and its value makes the store be written twice, and the lines
        // typed by hand have to survive both.
        ASSERT_TRUE(OpenOrCreateKey(key, kHKeyCurrentUser, kBrandKey));
        ASSERT_TRUE(key.SetStringValue(kBrandValue, L"ACME"));
    }
    const std::string after = rig::ReadFileBytes(home.UserStore());
    // The newline is part of the search, so the comment must have kept its end of line and cannot
    // have run into other text.
    EXPECT_NE(after.find("; edited by hand\n"), std::string::npos) << after;
    EXPECT_NE(after.find("# a note\n"), std::string::npos) << after;
    EXPECT_EQ(UserValue(L"Software\\Elsewhere", L"Raw"), L"\u00E6 typed as is");
    EXPECT_EQ(UserValue(L"Software\\Elsewhere", L"Other"), L"1");
    EXPECT_EQ(UserValue(kBrandKey, kBrandValue), L"ACME");
}

}  // namespace
