// Minimums that every system the program runs on meets, down to the empty one
// and one of letters only (major 0): a system whose native version call is
// missing or fails meets none of them.
#pragma once

inline constexpr const wchar_t* kMinimumsEverySystemMeets[] = {L"", L"abc", L"0,0", L"5,1", L"6,0,0,64"};
