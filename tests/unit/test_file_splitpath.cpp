// Splitting paths into drive, directory, file name and extension.
#include <gtest/gtest.h>

#include <string>

#include "tests/tables/splitpath_cases.h"
#include "utilities/file.h"

// Names a case by its path in test output (found by argument lookup: the case
// type lives in the global namespace). Quoted: CTest's test discovery reads a
// listed name that ends in a backslash as continued on the next line.
std::ostream& operator<<(std::ostream& os, const SplitPathCase& c) {
    const std::wstring w(c.path);
    return os << '"' << std::string(w.begin(), w.end()) << '"';
}

namespace {

class SplitPathTable : public ::testing::TestWithParam<SplitPathCase> {};

TEST_P(SplitPathTable, GivesEveryPart) {
    const SplitPathCase& c = GetParam();
    std::wstring drive = L"x", directory = L"x", fileName = L"x", extension = L"x";
    SplitPath(c.path, &drive, &directory, &fileName, &extension);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(fileName, c.fileName);
    EXPECT_EQ(extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTable, ::testing::ValuesIn(kSplitPathCases));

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
