// Paths and the parts SplitPath gives for them, shared by every build that tests it.
#pragma once

struct SplitPathCase {
    const wchar_t* path;
    const wchar_t* drive;
    const wchar_t* directory;
    const wchar_t* fileName;
    const wchar_t* extension;
};

inline constexpr SplitPathCase kSplitPathCases[] = {
    {L"C:\\dir\\sub\\file.txt", L"C:", L"\\dir\\sub/", L"file", L".txt"},
    {L"C:\\file.txt", L"C:", L"/", L"file", L".txt"},
    {L"file", L"", L"", L"file", L""},
    {L"C:\\a\\b..txt", L"C:", L"\\a/", L"b.", L".txt"},
    // Both separators count; the last one of either kind ends the directory.
    {L"/usr/local/bin/ACMEVLQDownloader", L"", L"/usr/local/bin/", L"ACMEVLQDownloader", L""},
    {L"d:/mixed\\seps/name.exe", L"d:", L"/mixed\\seps/", L"name", L".exe"},
    // Trailing backslashes go first, then trailing slashes; one slash is added.
    {L"C:\\dir\\\\\\x.y", L"C:", L"\\dir/", L"x", L".y"},
    {L"a\\/\\b", L"", L"a\\/", L"b", L""},
    {L"\\\\server\\share\\f.ini", L"", L"\\\\server\\share/", L"f", L".ini"},
    // A dot in a directory name is no extension.
    {L"C:\\dir.d\\name", L"C:", L"\\dir.d/", L"name", L""},
    {L"dir.d/", L"", L"dir.d/", L"", L""},
    // Only the last dot starts the extension; a leading dot gives an empty name.
    {L"archive.tar.gz", L"", L"", L"archive.tar", L".gz"},
    {L".profile", L"", L"", L"", L".profile"},
    {L"name.", L"", L"", L"name", L"."},
    // Any character before ':' at the start is taken as the drive.
    {L"c:", L"c:", L"", L"", L""},
    {L"c:name", L"c:", L"", L"name", L""},
    {L"1:\\x", L"1:", L"/", L"x", L""},
    {L"ab:c", L"", L"", L"ab:c", L""},
    {L"", L"", L"", L"", L""},
    {L"/", L"", L"/", L"", L""},
    {L"\\", L"", L"/", L"", L""},
};
