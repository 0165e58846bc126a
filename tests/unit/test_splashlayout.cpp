// Where the splash's window, frame and bar fall at every scale Windows offers.
#include <gtest/gtest.h>

#include "ui/splashlayout.h"
#include "ui/splashwnd.h"

namespace {

// Checks the splash geometry as plain numbers, without creating a window. Each layout row hands
// its scale to SplashLayoutAt and compares the returned lengths with whole pixels; a second table
// takes the same layout on to FillWidth. Edges round half up while the fill truncates, which is
// why the two have separate tables. The last test pins the unscaled bar that CSplashWnd reports.
struct LayoutCase {
    double scale;
    int width, height, frame;
    int barLeft, barTop, barRight, barBottom;
    int fillAtHalf;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.scale * 100 << " %"; }

class SplashLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SplashLayoutTest, ScalesEveryDesignLengthRoundedHalfUp) {
    const LayoutCase& c = GetParam();
    const SplashLayout layout = SplashLayoutAt(c.scale);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.frame, c.frame);
    EXPECT_EQ(layout.barLeft, c.barLeft);
    EXPECT_EQ(layout.barTop, c.barTop);
    EXPECT_EQ(layout.barRight, c.barRight);
    EXPECT_EQ(layout.barBottom, c.barBottom);
    EXPECT_EQ(layout.FillWidth(50), c.fillAtHalf);
    // A full fill must equal the distance between the two rounded edges, 363 - 113 = 250 at 1.25,
    // or the bar would stop short of its end or run past it.
    EXPECT_EQ(layout.FillWidth(100), c.barRight - c.barLeft);
    EXPECT_EQ(layout.FillWidth(0), 0);
}

// 300x80, the one-pixel frame and the bar (90, 56)-(290, 58) of the design.
const LayoutCase kLayoutCases[] = {
    {1.00, 300, 80, 1, 90, 56, 290, 58, 100},
    {1.25, 375, 100, 1, 113, 70, 363, 73, 125},  // 112.5 and 362.5 round up; 72.5 too
    {1.50, 450, 120, 2, 135, 84, 435, 87, 150},  // a frame of 1.5 pixels rounds up to 2
    {1.75, 525, 140, 2, 158, 98, 508, 102, 175},
    {2.00, 600, 160, 2, 180, 112, 580, 116, 200},
    {2.50, 750, 200, 3, 225, 140, 725, 145, 250},
    {3.00, 900, 240, 3, 270, 168, 870, 174, 300},
};
INSTANTIATE_TEST_SUITE_P(WindowsScales, SplashLayoutTest, ::testing::ValuesIn(kLayoutCases));

struct FillCase {
    double scale;
    int percentage;
    int width;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.percentage << " % at " << c.scale * 100 << " %"; }

class SplashFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(SplashFillTest, TruncatesTheFillTowardZero) {
    const FillCase& c = GetParam();
    EXPECT_EQ(SplashLayoutAt(c.scale).FillWidth(c.percentage), c.width);
}

// The bar is 200 wide at scale 1, so 33 % at 1.25 is 250 * 0.33 = 82.5 and gives 82, where
// rounding half up would give 83. At 150 % the fill exceeds the bar's 250, so a caller must keep
// the percentage within 100 itself.
const FillCase kFillCases[] = {
    {1.00, 33, 66},   // 66.0
    {1.25, 33, 82},   // 82.5
    {1.50, 1, 3},     // 3.0
    {1.75, 99, 346},  // 346.5
    {2.50, 33, 165},  // 165.0
    {1.25, 150, 375}, // not clamped: the percentage is not
};
INSTANTIATE_TEST_SUITE_P(Percentages, SplashFillTest, ::testing::ValuesIn(kFillCases));

TEST(SplashProgressRect, IsTheBarOfTheDesign) {
    // Zero differs from all four expected edges, so an output that is never written fails the
    // test.
    int left = 0, top = 0, right = 0, bottom = 0;
    CSplashWnd::GetProgressRect(left, top, right, bottom);
    EXPECT_EQ(left, 90);
    EXPECT_EQ(top, 56);
    EXPECT_EQ(right, 290);
    EXPECT_EQ(bottom, 58);
}

}  // namespace
