// The path and version rules the installed-version probe is built from.
#include <gtest/gtest.h>

#include "update/installedversion.h"
#include "update/product.h"

namespace {

// With two or more fields, split at points or commas, the first two are trimmed and joined by a
// point: "5, 1, 0, 12" gives "5.1". A single field comes back unchanged. Fields need not be
// numbers, so "x.y.z" gives "x.y".
TEST(ReduceFileVersionTest, KeepsMajorAndMinor) {
    const struct {
        const wchar_t* fileVersion;
        const wchar_t* reduced;
    } cases[] = {
        {L"5.1.0.12", L"5.1"},
        {L"5.2.3.4", L"5.2"},
        {L"5, 1, 0, 12", L"5.1"},
        {L"5,2,3,4", L"5.2"},
        {L"5", L"5"},
        {L"7", L"7"},
        {L"5.1 beta", L"5.1 beta"},
        {L"", L""},
        {L"5,", L"5."},          // two fields, the second empty
        {L" 6 . 0 ", L"6.0"},    // fields are trimmed
        {L"10.20", L"10.20"},
        {L"x.y.z", L"x.y"},
        {L"5 beta", L"5 beta"},  // one field: left as it is
        {L"5,beta", L"5.beta"},
    };
    // The input is added to the message because one expected text, such as "5.1", belongs to
    // several rows.
    for (const auto& c : cases) EXPECT_EQ(ReduceFileVersion(c.fileVersion), c.reduced) << c.fileVersion;
}

// Trailing separators are stripped in two passes. For a folder ending in two slashes and two
// backslashes, the first pass removes the backslashes and the second the slashes, leaving the bare
// name. An empty folder still gets the leading backslash.
TEST(JoinInstalledExePathTest, ExactlyOneSeparatorBeforeTheProductFolder) {
    const struct {
        const wchar_t* folder;
        const wchar_t* path;
    } cases[] = {
        {L"C:\\Program Files", L"C:\\Program Files\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"C:\\Program Files\\", L"C:\\Program Files\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"C:\\Program Files\\\\\\", L"C:\\Program Files\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"C:\\Program Files/", L"C:\\Program Files\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"C:\\Program Files//\\\\", L"C:\\Program Files\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        // Backslashes go first, then slashes: a backslash before slashes stays.
        {L"C:\\Program Files\\/", L"C:\\Program Files\\\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"/opt", L"/opt\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"/opt/", L"/opt\\R9Solutions\\Corvellan\\Tarnwick.exe"},
        {L"", L"\\R9Solutions\\Corvellan\\Tarnwick.exe"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the folder in the message tells
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(JoinInstalledExePath(c.folder, g_installedExePath), c.path) << c.folder;
}

}  // namespace
