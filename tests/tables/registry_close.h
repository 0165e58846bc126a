// The rule of CRegistry::Close that both registry backends must see kept: the
// system hands a closed handle's value to the next key opened, so an object
// that closed its key must forget the handle, or a second close (its own, or
// its destructor's) closes that other key.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "utilities/registry.h"

// `subKey` below `root` must exist.
inline void ExpectASecondCloseToLeaveTheReusedHandleOpen(platform::HKEY root, const wchar_t* subKey) {
    using namespace platform;
    HKEY first = nullptr;
    ASSERT_EQ(RegOpenKeyEx(root, subKey, kKeyAllAccess, &first), kErrorSuccess);
    HKEY reused = nullptr;
    {
        CRegistry key(first);
        key.Close();
        ASSERT_EQ(RegOpenKeyEx(root, subKey, kKeyAllAccess, &reused), kErrorSuccess);
        ASSERT_EQ(reused, first) << "the system hands a closed handle's value out again";
        key.Close();
        EXPECT_EQ(RegSetStringValueEx(reused, L"AfterSecondClose", L"1"), kErrorSuccess) << "closed by Close";
    }
    EXPECT_EQ(RegSetStringValueEx(reused, L"AfterDestructor", L"1"), kErrorSuccess) << "closed by the destructor";
    EXPECT_EQ(RegCloseKey(reused), kErrorSuccess);
}
