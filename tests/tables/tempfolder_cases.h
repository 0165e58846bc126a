// The folder part of temporary names for a folder as the system reports it, with
// and without Wine: only a Unix path gets Wine's "z:" drive.
#pragma once

struct TempFolderCase {
    const wchar_t* reported;
    bool runningOnWine;
    const wchar_t* folder;
};

inline constexpr TempFolderCase kTempFolderCases[] = {
    // The name format adds the one "/": C:\Temp\ gives C:\Temp/qzt00001.ini.
    {L"C:\\Temp\\", false, L"C:\\Temp"},
    {L"/tmp", false, L"/tmp"},
    {L"/tmp/", false, L"/tmp"},
    // Under Wine a host path is shown on Wine's drive z:.
    {L"/tmp", true, L"z:/tmp"},
    {L"/tmp/", true, L"z:/tmp"},
    {L"/tmp//", true, L"z:/tmp"},
    // Wine's own folders are Windows paths already.
    {L"C:\\users\\x\\Temp\\", true, L"C:\\users\\x\\Temp"},
    {L"C:\\users\\x\\Temp\\", false, L"C:\\users\\x\\Temp"},
    {L"\\\\server\\tmp\\", true, L"\\\\server\\tmp"},
    {L"/", false, L""},
    {L"/", true, L"z:"},
    {L"", true, L""},
    // Slashes go first, then backslashes.
    {L"C:\\Temp\\/", false, L"C:\\Temp"},
    {L"C:\\Temp/\\", false, L"C:\\Temp/"},
};
