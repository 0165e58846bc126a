// The web-service reply widened by Windows itself, with the ANSI code page
// that Wine takes from the C locale.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/win32/windows_api.h"
#include "tables/ansi_cases.h"

namespace {

TEST(WineCodePage, WidensAsTheStandInDoes) {
    ASSERT_EQ(::GetACP(), 1252u) << "the rows are Windows-1252's";
    for (const AnsiCase& c : kAnsiCases) EXPECT_EQ(platform::WidenAnsi(c.narrow), c.wide) << c.narrow;
}

}  // namespace
