// The texts the program must show the user, written out once for every test
// that reads a box. They are the tests' own copy, not the program's constants,
// so that a changed text in the program fails the tests.
#pragma once

namespace rig::texts {

inline constexpr wchar_t kCaption[] = L"Message";
inline constexpr wchar_t kBrandNotFound[] = L"Brand not found!";
inline constexpr wchar_t kConnectionProblem[] = L"There is a connection problem!\nPlease try again later!";
inline constexpr wchar_t kInfoNotFound[] = L"Update info file not found!\nPlease try again later!";
inline constexpr wchar_t kUpgradeOS[] = L"Please upgrade your OS to get the latest update!";
inline constexpr wchar_t kAlreadyLatest[] = L"You already have the latest version of the program!";

}  // namespace rig::texts
