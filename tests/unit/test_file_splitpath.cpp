// Splitting paths into drive, directory, file name and extension.
#include <gtest/gtest.h>

#include <string>

#include "utilities/file.h"

namespace {

struct SplitCase {
    const wchar_t* path;
    const wchar_t* drive;
    const wchar_t* directory;
    const wchar_t* fileName;
    const wchar_t* extension;
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) {
    const std::wstring w(c.path);
    return os << std::string(w.begin(), w.end());
}

class SplitPathTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTable, GivesEveryPart) {
    const SplitCase& c = GetParam();
    std::wstring drive = L"x", directory = L"x", fileName = L"x", extension = L"x";
    SplitPath(c.path, &drive, &directory, &fileName, &extension);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(fileName, c.fileName);
    EXPECT_EQ(extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTable,
    ::testing::Values(
        SplitCase{L"C:\\dir\\sub\\file.txt", L"C:", L"\\dir\\sub/", L"file", L".txt"},
        SplitCase{L"C:\\file.txt", L"C:", L"/", L"file", L".txt"},
        SplitCase{L"file", L"", L"", L"file", L""},
        SplitCase{L"C:\\a\\b..txt", L"C:", L"\\a/", L"b.", L".txt"},
        // Both separators count; the last one of either kind ends the directory.
        SplitCase{L"/usr/local/bin/ACMEVLQDownloader", L"", L"/usr/local/bin/", L"ACMEVLQDownloader", L""},
        SplitCase{L"d:/mixed\\seps/name.exe", L"d:", L"/mixed\\seps/", L"name", L".exe"},
        // Trailing backslashes go first, then trailing slashes; one slash is added.
        SplitCase{L"C:\\dir\\\\\\x.y", L"C:", L"\\dir/", L"x", L".y"},
        SplitCase{L"a\\/\\b", L"", L"a\\/", L"b", L""},
        SplitCase{L"\\\\server\\share\\f.ini", L"", L"\\\\server\\share/", L"f", L".ini"},
        // A dot in a directory name is no extension.
        SplitCase{L"C:\\dir.d\\name", L"C:", L"\\dir.d/", L"name", L""},
        SplitCase{L"dir.d/", L"", L"dir.d/", L"", L""},
        // Only the last dot starts the extension; a leading dot gives an empty name.
        SplitCase{L"archive.tar.gz", L"", L"", L"archive.tar", L".gz"},
        SplitCase{L".profile", L"", L"", L"", L".profile"},
        SplitCase{L"name.", L"", L"", L"name", L"."},
        // Any character before ':' at the start is taken as the drive.
        SplitCase{L"c:", L"c:", L"", L"", L""},
        SplitCase{L"c:name", L"c:", L"", L"name", L""},
        SplitCase{L"1:\\x", L"1:", L"/", L"x", L""},
        SplitCase{L"ab:c", L"", L"", L"ab:c", L""},
        SplitCase{L"", L"", L"", L"", L""},
        SplitCase{L"/", L"", L"/", L"", L""},
        SplitCase{L"\\", L"", L"/", L"", L""}));

TEST(SplitPath, SkipsNullOutputs) {
    std::wstring fileName;
    SplitPath(L"C:\\dir\\name.ext", nullptr, nullptr, &fileName, nullptr);
    EXPECT_EQ(fileName, L"name");

    std::wstring extension;
    SplitPath(L"C:\\dir\\name.ext", nullptr, nullptr, nullptr, &extension);
    EXPECT_EQ(extension, L".ext");
}

TEST(SplitPath, KeepsPartsLongerThanTheRuntimeBuffers) {
    const std::wstring longName(300, L'n');
    const std::wstring longDir(300, L'd');
    std::wstring directory, fileName, extension;
    SplitPath(L"/" + longDir + L"/" + longName + L".txt", nullptr, &directory, &fileName, &extension);
    EXPECT_EQ(directory, L"/" + longDir + L"/");
    EXPECT_EQ(fileName, longName);
    EXPECT_EQ(extension, L".txt");
}

}  // namespace
