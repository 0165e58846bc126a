// The program's one way of telling the user something, and what it tells.
#pragma once

#include <string>

inline constexpr wchar_t kBrandNotFound[] = L"Brand not found!";
inline constexpr wchar_t kConnectionProblem[] = L"There is a connection problem!\nPlease try again later!";
inline constexpr wchar_t kUpdateInfoNotFound[] = L"Update info file not found!\nPlease try again later!";
inline constexpr wchar_t kUpgradeOS[] = L"Please upgrade your OS to get the latest update!";
inline constexpr wchar_t kAlreadyLatest[] = L"You already have the latest version of the program!";
// Followed directly by the setup's file name.
inline constexpr wchar_t kSetupDownloadBegins[] =
    L"The setup download will begin now.\nAfter it's downloaded, please run the ";

// Closes the splash window if one is open, so that no box stands above it, then
// shows a modal "Message" box with an OK button and returns once the user has
// closed it. Once the run has been ended (platform/waiting.h) it shows nothing.
void ShowMessage(const std::wstring& text);
