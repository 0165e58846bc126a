// The folder part of temporary names for a folder as the system reports it, with
// and without Wine: only a Unix path gets Wine's "z:" drive.
#pragma once

struct TempFolderCase {
    const wchar_t* reported;
    bool runningOnWine;
    const wchar_t* folder;
};

inline constexpr TempFolderCase kTempFolderCases[] = {
    {L"/tmp", true, L"z:/tmp"},
    {L"/tmp/", true, L"z:/tmp"},
    {L"/tmp", false, L"/tmp"},
    {L"C:\\users\\x\\Temp\\", true, L"C:\\users\\x\\Temp"},
    {L"C:\\users\\x\\Temp\\", false, L"C:\\users\\x\\Temp"},
    {L"C:\\Temp\\", false, L"C:\\Temp"},
    // Slashes go first, then backslashes.
    {L"C:\\Temp\\/", false, L"C:\\Temp"},
    {L"C:\\Temp/\\", false, L"C:\\Temp/"},
};
