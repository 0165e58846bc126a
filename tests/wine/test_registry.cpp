// The registry key wrapper on the real registry, read back with RegQueryValueExW.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tables/registry_cases.h"
#include "tests/tables/registry_close.h"
#include "utilities/registry.h"
#include "tests/support/wine/win32_probe.h"

namespace {

using platform::kHKeyCurrentUser;
using platform::kKeyAllAccess;

// Lacks the right to set values, so a key opened with it can be read but refuses writes;
// FailedWriteLeavesTheValueAsItWas depends on that.
constexpr platform::REGSAM kKeyRead = 0x20019;

// The bytes the registry should hold for a string value: UTF-16LE and a null.
std::vector<uint8_t> StoredBytes(const wchar_t* value) {
    std::vector<uint8_t> bytes;
    for (const wchar_t* c = value;; ++c) {
        bytes.push_back(static_cast<uint8_t>(*c & 0xFF));
        bytes.push_back(static_cast<uint8_t>((*c >> 8) & 0xFF));
        if (*c == 0) break;
    }
    return bytes;
}

// Gives each test a key of its own under the current user, named after suite and test, for example
// "WineRegistry.SetStringValueOverwrites", so that no test sees the values of another.
class WineRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(test->test_suite_name()) + "." + test->name();
        m_key = L"Software\\TessaLoom Wine Tests\\" + std::wstring(name.begin(), name.end());
        for (wchar_t& c : m_key)
            if (c == L'/') c = L'.';
        // Clears what a run that stopped before TearDown may have left. The test body is skipped
        // if this fails, since tests such as MissingKeyFailsToOpenAndCreateMakesIt need the key to
        // be absent at the start.
        ASSERT_TRUE(probe::DeleteRegistryTree(kHKeyCurrentUser, m_key.c_str()));
    }
    void TearDown() override { probe::DeleteRegistryTree(kHKeyCurrentUser, m_key.c_str()); }

    const wchar_t* Key() const { return m_key.c_str(); }

    // Goes through the probe by key path, not through a CRegistry, so the wrapper's writes are
    // checked independently of it. EXPECT is used because gtest's ASSERT macros cannot return a
    // value; after a failed read the caller still gets a record to compare.
    probe::RegistryValue Read(const wchar_t* name) {
        probe::RegistryValue value;
        EXPECT_TRUE(probe::ReadRegistryValue(kHKeyCurrentUser, Key(), name, value)) << "no value to read";
        return value;
    }

private:
    std::wstring m_key;
};

TEST_F(WineRegistry, MissingKeyFailsToOpenAndCreateMakesIt) {
    {
        CRegistry registry(nullptr);
        EXPECT_FALSE(registry.Open(kHKeyCurrentUser, Key(), kKeyAllAccess));
        EXPECT_TRUE(registry.Create(kHKeyCurrentUser, Key()));
    }
    // A second object opens the key after the first is gone, which shows that the key itself was
    // created and not just a handle held.
    CRegistry reopened(nullptr);
    EXPECT_TRUE(reopened.Open(kHKeyCurrentUser, Key(), kKeyAllAccess));
}

TEST_F(WineRegistry, CreateOpensAnExistingKeyAndKeepsItsValues) {
    {
        CRegistry first(nullptr);
        ASSERT_TRUE(first.Create(kHKeyCurrentUser, Key()));
        ASSERT_TRUE(first.SetStringValue(L"Kept", L"still here"));
    }
    CRegistry second(nullptr);
    ASSERT_TRUE(second.Create(kHKeyCurrentUser, Key()));
    ASSERT_TRUE(second.SetStringValue(L"Added", L"x"));
    EXPECT_EQ(Read(L"Kept").data, StoredBytes(L"still here"));
    EXPECT_EQ(Read(L"Added").data, StoredBytes(L"x"));
}

TEST_F(WineRegistry, StoresRegSzWithTheTerminatingNull) {
    CRegistry registry(nullptr);
    ASSERT_TRUE(registry.Create(kHKeyCurrentUser, Key()));
    for (const RegistryStringCase& c : kRegistryStringCases) {
        SCOPED_TRACE(c.label);
        const std::string label(c.label);
        // The case's label doubles as the value name, widened character by character, which holds
        // for plain ASCII labels.
        const std::wstring name(label.begin(), label.end());
        ASSERT_TRUE(registry.SetStringValue(name.c_str(), c.value));
        const probe::RegistryValue stored = Read(name.c_str());
        EXPECT_EQ(stored.type, probe::kRegSz);
        // The table's byte count is checked apart from StoredBytes, so a slip in that helper
        // cannot hide a wrong length.
        EXPECT_EQ(stored.data.size(), c.storedBytes);
        EXPECT_EQ(stored.data, StoredBytes(c.value));
    }
}

TEST_F(WineRegistry, SetStringValueOverwrites) {
    CRegistry registry(nullptr);
    ASSERT_TRUE(registry.Create(kHKeyCurrentUser, Key()));
    // The first text takes 52 bytes with its null and the second 8, so any tail left from the
    // longer one would show in the comparison.
    ASSERT_TRUE(registry.SetStringValue(L"TarnwickWebBrand", L"A MUCH LONGER FIRST BRAND"));
    ASSERT_TRUE(registry.SetStringValue(L"TarnwickWebBrand", L"ABC"));
    const probe::RegistryValue stored = Read(L"TarnwickWebBrand");
    EXPECT_EQ(stored.type, probe::kRegSz);
    EXPECT_EQ(stored.data, StoredBytes(L"ABC"));
}

TEST_F(WineRegistry, FailedWriteLeavesTheValueAsItWas) {
    {
        CRegistry writer(nullptr);
        ASSERT_TRUE(writer.Create(kHKeyCurrentUser, Key()));
        ASSERT_TRUE(writer.SetStringValue(L"Value", L"before"));
    }
    CRegistry reader(nullptr);
    ASSERT_TRUE(reader.Open(kHKeyCurrentUser, Key(), kKeyRead));
    EXPECT_FALSE(reader.SetStringValue(L"Value", L"after"));
    EXPECT_EQ(Read(L"Value").data, StoredBytes(L"before"));
}

TEST_F(WineRegistry, AnObjectWhoseOpenAndCreateFailedGoesAwayWithoutEffect) {
    {
        CRegistry writer(nullptr);
        ASSERT_TRUE(writer.Create(kHKeyCurrentUser, Key()));
        ASSERT_TRUE(writer.SetStringValue(L"Value", L"kept"));
    }
    const std::wstring missing = std::wstring(Key()) + L"\\Missing";
    // A key name part longer than the registry allows cannot be created.
    const std::wstring tooLong = std::wstring(Key()) + L"\\" + std::wstring(300, L'k');
    {
        // Starts from a predefined root where the other tests pass null. Both calls then fail, and
        // the write after them must fail too instead of landing in some other key.
        CRegistry registry(kHKeyCurrentUser);
        EXPECT_FALSE(registry.Open(kHKeyCurrentUser, missing.c_str(), kKeyAllAccess));
        EXPECT_FALSE(registry.Create(kHKeyCurrentUser, tooLong.c_str()));
        EXPECT_FALSE(registry.SetStringValue(L"Value", L"lost"));
    }
    // Checked only once the object above has been destroyed, so effects of its destructor would be
    // seen as well.
    CRegistry check(nullptr);
    EXPECT_FALSE(check.Open(kHKeyCurrentUser, missing.c_str(), kKeyRead));
    EXPECT_FALSE(check.Open(kHKeyCurrentUser, tooLong.c_str(), kKeyRead));
    EXPECT_EQ(Read(L"Value").data, StoredBytes(L"kept"));
    // The current user's root still works after the object closed what it held.
    CRegistry again(nullptr);
    EXPECT_TRUE(again.Open(kHKeyCurrentUser, Key(), kKeyRead));
}

TEST_F(WineRegistry, ASecondCloseLeavesTheKeyThatReusedTheHandleOpen) {
    {
        CRegistry key(nullptr);
        ASSERT_TRUE(key.Create(kHKeyCurrentUser, Key()));
    }
    ExpectASecondCloseToLeaveTheReusedHandleOpen(kHKeyCurrentUser, Key());
}

TEST_F(WineRegistry, TheRootsAreTheSystemsPredefinedKeys) {
    CRegistry registry(nullptr);
    // Each path is looked up under its own root, so mixed-up root constants would show as a failed
    // open. Read access is enough and does not depend on rights to change system keys.
    EXPECT_TRUE(registry.Open(platform::kHKeyLocalMachine, L"Software\\Microsoft\\Windows NT\\CurrentVersion", kKeyRead));
    registry.Close();
    EXPECT_TRUE(registry.Open(platform::kHKeyClassesRoot, L"txtfile", kKeyRead));
    registry.Close();
    EXPECT_TRUE(registry.Open(platform::kHKeyUsers, L".Default", kKeyRead));
}

}  // namespace
