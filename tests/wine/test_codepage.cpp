// The web-service reply widened by Windows itself, with the ANSI code page
// that Wine takes from the locale it starts in: Windows-1252 by default, and
// the code page a run names in TESSALOOM_WINE_CODE_PAGE (Wine then starts in
// a locale of that code page).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/codepage.h"
#include "platform/win32/windows_api.h"
#include "tests/tables/ansi_cases.h"

namespace {

unsigned ExpectedCodePage() {
    const char* named = std::getenv("TESSALOOM_WINE_CODE_PAGE");
    return named != nullptr ? static_cast<unsigned>(std::strtoul(named, nullptr, 10)) : kWestEuropeanCodePage;
}

TEST(WineCodePage, WidensAsTheToolkitsConversionDoes) {
    const unsigned codePage = ExpectedCodePage();
    ASSERT_EQ(::GetACP(), codePage) << "Wine did not start in a locale of this code page";
    int rows = 0;
    for (const AnsiCase& c : kAnsiCases) {
        if (c.codePage != codePage) continue;
        EXPECT_EQ(platform::WidenAnsi(c.narrow), c.wide) << c.narrow;
        ++rows;
    }
    EXPECT_GE(rows, 4) << "no rows for code page " << codePage;
}

}  // namespace
