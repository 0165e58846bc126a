// The splash window as it appears on a real X server.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "app/app.h"
#include "platform/waiting.h"
#include "tests/support/os.h"
#include "tests/support/screen.h"
#include "tests/support/window_look.h"
#include "ui/splashlayout.h"
#include "ui/splashwnd.h"

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kBorder{160, 160, 160};

struct BlackArea {
    int count = 0;
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
};

// Pure black appears only in the bar: the caption and the cloud are not black.
BlackArea FindBlack(const wxImage& screen, const wxRect& window) {
    BlackArea area;
    for (int y = window.GetTop(); y <= window.GetBottom(); ++y) {
        for (int x = window.GetLeft(); x <= window.GetRight(); ++x) {
            if (!(PixelAt(screen, x, y) == kBlack)) continue;
            ++area.count;
            area.left = std::min(area.left, x - window.x);
            area.right = std::max(area.right, x - window.x);
            area.top = std::min(area.top, y - window.y);
            area.bottom = std::max(area.bottom, y - window.y);
        }
    }
    return area;
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        splash = new CSplashWnd();
        SettleDisplay();
    }
    void TearDown() override {
        delete splash.get();
        SettleDisplay();
    }
    wxRect Frame() const { return wxRect(splash->GetScreenPosition(), splash->GetSize()); }

    wxWeakRef<CSplashWnd> splash;
};

TEST_F(SplashTest, OpensCentredWithBorderedPictureAndNoFill) {
    const wxRect frame = Frame();
    EXPECT_EQ(frame.GetSize(), wxSize(300, 80));
    EXPECT_EQ(frame.GetPosition(), wxPoint((1024 - 300) / 2, (768 - 80) / 2));
    EXPECT_EQ(splash->GetProgress(), 0);

    const wxImage screen = CaptureScreen();
    ASSERT_TRUE(screen.IsOk());
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(PixelAt(screen, frame.x + x, frame.y), kBorder) << "top border at x " << x;
        ASSERT_EQ(PixelAt(screen, frame.x + x, frame.y + 79), kBorder) << "bottom border at x " << x;
    }
    for (int y = 0; y < 80; ++y) {
        ASSERT_EQ(PixelAt(screen, frame.x, frame.y + y), kBorder) << "left border at y " << y;
        ASSERT_EQ(PixelAt(screen, frame.x + 299, frame.y + y), kBorder) << "right border at y " << y;
    }
    // Inside: the white background, the blue cloud and the dark caption.
    EXPECT_EQ(PixelAt(screen, frame.x + 150, frame.y + 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(FindBlack(screen, frame).count, 0);
}

TEST_F(SplashTest, BarCoversExactPixelsAtFiftyAndHundredPercent) {
    const struct {
        int percent;
        int right;
    } steps[] = {{50, 189}, {100, 289}};
    for (const auto& step : steps) {
        splash->SetProgress(step.percent);
        const BlackArea area = FindBlack(CaptureScreen(), Frame());
        const int width = step.right - 90 + 1;
        EXPECT_EQ(area.count, width * 2) << step.percent << " %";
        EXPECT_EQ(area.left, 90);
        EXPECT_EQ(area.right, step.right);
        EXPECT_EQ(area.top, 56);
        EXPECT_EQ(area.bottom, 57);
    }
}

// On a screen of any density the splash covers the design's 300x80 times the
// density in screen pixels, centred, with a frame and a bar as thick: crisp
// and the same size to the eye. (Also run with GDK_SCALE=2.)
TEST_F(SplashTest, CoversTheDesignSizeInScreenPixelsOfAnyDensity) {
    const int density = static_cast<int>(wxDisplay(0u).GetScaleFactor() + 0.5);
    const wxImage screen = CaptureScreen();
    ASSERT_TRUE(screen.IsOk());
    const wxRect frame((screen.GetWidth() - 300 * density) / 2, (screen.GetHeight() - 80 * density) / 2,
                       300 * density, 80 * density);
    for (int ring = 0; ring < density; ++ring) {
        for (int x = ring; x < frame.width - ring; ++x) {
            ASSERT_EQ(PixelAt(screen, frame.x + x, frame.y + ring), kBorder) << "top ring " << ring << ", x " << x;
            ASSERT_EQ(PixelAt(screen, frame.x + x, frame.GetBottom() - ring), kBorder) << "bottom ring " << ring;
        }
        for (int y = ring; y < frame.height - ring; ++y) {
            ASSERT_EQ(PixelAt(screen, frame.x + ring, frame.y + y), kBorder) << "left ring " << ring << ", y " << y;
            ASSERT_EQ(PixelAt(screen, frame.GetRight() - ring, frame.y + y), kBorder) << "right ring " << ring;
        }
    }
    EXPECT_FALSE(PixelAt(screen, frame.x + density, frame.y + density) == kBorder) << "the frame is thicker than the density";

    splash->SetProgress(50);
    const BlackArea area = FindBlack(CaptureScreen(), frame);
    EXPECT_EQ(area.count, 100 * density * 2 * density);
    EXPECT_EQ(area.left, 90 * density);
    EXPECT_EQ(area.right, 190 * density - 1);
    EXPECT_EQ(area.top, 56 * density);
    EXPECT_EQ(area.bottom, 58 * density - 1);
}

TEST_F(SplashTest, BarSurvivesRepaintOfTheWindow) {
    splash->SetProgress(50);
    // Repaint everything the window shows, the picture window included.
    splash->GetSplashWindow()->Refresh();
    splash->Refresh();
    splash->Update();
    SettleDisplay();
    // Cover and uncover the window with another one, as a user's desktop would.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", splash->GetScreenPosition(), wxSize(300, 80),
                              wxBORDER_NONE | wxSTAY_ON_TOP);
    cover->Show();
    SettleDisplay();
    cover->Destroy();
    SettleDisplay();

    const BlackArea area = FindBlack(CaptureScreen(), Frame());
    EXPECT_EQ(area.count, 200);
    EXPECT_EQ(area.left, 90);
    EXPECT_EQ(area.right, 189);
}

// What the window system is asked for, since a screen without a window
// manager or taskbar cannot show it.
TEST_F(SplashTest, HasNoTitleBarNoFrameNoTaskbarButtonAndStaysAboveOtherWindows) {
    const rig::WindowLook look = rig::ReadWindowLook(*splash);
    EXPECT_FALSE(look.titleBar);
    EXPECT_FALSE(look.frame);
    EXPECT_TRUE(look.aboveOthers);
    EXPECT_FALSE(look.taskbarButton);
}

// The same reading of an ordinary window tells each answer apart.
TEST(WindowLook, OfAnOrdinaryFrameIsTheOpposite) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ordinary");
    frame->Show();
    SettleDisplay();
    const rig::WindowLook look = rig::ReadWindowLook(*frame);
    frame->Destroy();
    SettleDisplay();
    EXPECT_TRUE(look.titleBar);
    EXPECT_TRUE(look.frame);
    EXPECT_FALSE(look.aboveOthers);
    EXPECT_TRUE(look.taskbarButton);
}

TEST_F(SplashTest, StaysOpenAfterClickAndKeyPress) {
    const wxRect frame = Frame();
    ASSERT_TRUE(rig::ClickAndPressKeys(frame.x + 150, frame.y + 40));
    SettleDisplay();
    ASSERT_TRUE(splash) << "the splash closed itself";
    EXPECT_TRUE(splash->IsShown());
}

TEST_F(SplashTest, ForgottenWhenTheSystemClosesItFirst) {
    auto& app = wxGetApp();
    // The application's own splash: take ours down and let the app open one.
    delete splash.get();
    app.OpenSplash();
    ASSERT_NE(app.GetSplash(), nullptr);
    app.GetSplash()->Close(true);  // a close request from the system destroys it
    SettleDisplay();
    EXPECT_EQ(app.GetSplash(), nullptr);
    app.SetSplashProgress(100);  // must not touch the dead window
    app.CloseSplash();
    EXPECT_EQ(app.GetSplash(), nullptr);
    // The request ended the run too (test_waits.cpp); the next test is a run of its own.
    EXPECT_TRUE(platform::RunEnded());
    platform::ResumeRun();
}

// The framed picture at every scale Windows offers, before any window shows it.
class SplashBitmapTest : public ::testing::TestWithParam<double> {
protected:
    // Pixels of `colour` on the ring `ring` pixels in from the picture's edge.
    static int CountOnRing(const wxImage& picture, int ring, const Rgb& colour) {
        const int right = picture.GetWidth() - 1 - ring, bottom = picture.GetHeight() - 1 - ring;
        int count = 0;
        for (int x = ring; x <= right; ++x)
            count += (PixelAt(picture, x, ring) == colour) + (PixelAt(picture, x, bottom) == colour);
        for (int y = ring + 1; y < bottom; ++y)
            count += (PixelAt(picture, ring, y) == colour) + (PixelAt(picture, right, y) == colour);
        return count;
    }
    static int RingLength(const wxImage& picture, int ring) {
        return 2 * (picture.GetWidth() - 2 * ring) + 2 * (picture.GetHeight() - 2 * ring - 2);
    }
};

TEST_P(SplashBitmapTest, HasTheLayoutsSizeFrameAndFreeStripForTheBar) {
    const double scale = GetParam();
    const SplashLayout layout = SplashLayoutAt(scale);
    const wxBitmap bitmap = CSplashWnd::CreateSplashBitmap(scale);
    EXPECT_EQ(bitmap.GetScaleFactor(), scale);
    const wxImage picture = bitmap.ConvertToImage();
    ASSERT_EQ(picture.GetSize(), wxSize(layout.width, layout.height));

    for (int ring = 0; ring < layout.frame; ++ring)
        EXPECT_EQ(CountOnRing(picture, ring, kBorder), RingLength(picture, ring)) << "frame ring " << ring;
    EXPECT_EQ(CountOnRing(picture, layout.frame, kBorder), 0) << "the frame is thicker than " << layout.frame;

    // The picture leaves the bar's place white, so that the track shows as drawn.
    const Rgb white{255, 255, 255};
    for (int y = layout.barTop; y < layout.barBottom; ++y)
        for (int x = layout.barLeft; x < layout.barRight; ++x)
            ASSERT_EQ(PixelAt(picture, x, y), white) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(WindowsScales, SplashBitmapTest, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param * 100)) + "_percent";
                         });

// At 100 % the picture is the plain one, pixel for pixel, inside its frame.
TEST(SplashBitmapAtOne, IsThePlainPictureInsideItsFrame) {
    const wxImage picture = CSplashWnd::CreateSplashBitmap(1.0).ConvertToImage();
    const wxImage plain(TESSALOOM_SOURCE_DIR "/res/splash.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(plain.IsOk());
    ASSERT_EQ(picture.GetSize(), plain.GetSize());
    for (int y = 1; y < plain.GetHeight() - 1; ++y)
        for (int x = 1; x < plain.GetWidth() - 1; ++x)
            ASSERT_EQ(PixelAt(picture, x, y), PixelAt(plain, x, y)) << "at " << x << ", " << y;
}

}  // namespace
