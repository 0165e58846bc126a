// What the program's waits on the network do for the splash: it stays drawn,
// input to it changes nothing, and a request to close it ends the run, after
// which nothing more is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "app/app.h"
#include "platform/waiting.h"
#include "tests/gui/splash_wait.h"
#include "tests/support/loopback_server.h"
#include "tests/support/message_catcher.h"
#include "tests/support/os.h"
#include "tests/support/screen.h"
#include "tests/support/shared.h"
#include "tests/support/waits.h"
#include "tests/support/window_requests.h"
#include "ui/message.h"
#include "ui/splashwnd.h"

namespace {

using rig::Clock;
using rig::SecondsSince;

// Counts the keys and mouse buttons that reach any window of the program.
class InputCounter : public wxEventFilter {
public:
    InputCounter() { wxEvtHandler::AddFilter(this); }
    ~InputCounter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        static const std::pair<wxEventType, const char*> kInput[] = {
            {wxEVT_KEY_DOWN, "key down"},       {wxEVT_KEY_UP, "key up"},       {wxEVT_CHAR, "char"},
            {wxEVT_CHAR_HOOK, "char hook"},     {wxEVT_LEFT_DOWN, "left down"}, {wxEVT_LEFT_UP, "left up"},
            {wxEVT_RIGHT_DOWN, "right down"},   {wxEVT_MIDDLE_DOWN, "middle down"}};
        for (const auto& input : kInput)
            if (event.GetEventType() == input.first) seen.push_back(input.second);
        return Event_Skip;
    }

    std::vector<std::string> seen;  // what came, in order
};

// Pixels of the screen inside `area` that differ between two screenshots.
int DifferingPixels(const wxImage& a, const wxImage& b, const wxRect& area) {
    int differing = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) differing += !(PixelAt(a, x, y) == PixelAt(b, x, y));
    return differing;
}

using WaitTest = rig::SplashWaitTest;

TEST_F(WaitTest, RepaintsTheSplashWhenWhatCoveredItGoes) {
    const wxRect frame = Frame();
    const wxImage drawn = CaptureScreen();
    ASSERT_TRUE(drawn.IsOk());

    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", frame.GetPosition(), frame.GetSize(),
                              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR);
    cover->SetBackgroundColour(*wxRED);
    cover->Show();
    SettleDisplay();
    // Gone while the program looks at nothing: what it covered is left to repaint.
    cover->Hide();
    rig::FlushToScreen();
    const wxImage uncovered = CaptureScreenAsItIs();
    ASSERT_GT(DifferingPixels(drawn, uncovered, frame), 0)
        << "this screen keeps what windows cover: nothing is left for the wait to repaint";

    const rig::HeldExchange held = rig::HoldInHeadWait(std::chrono::seconds(1));
    EXPECT_FALSE(held.body) << "the server never answered";
    rig::FlushToScreen();
    const wxImage repainted = CaptureScreenAsItIs();
    EXPECT_EQ(DifferingPixels(drawn, repainted, frame), 0) << "the wait left the splash undrawn";
    cover->Destroy();
}

TEST_F(WaitTest, DropsInputToTheSplash) {
    const wxRect frame = Frame();
    InputCounter input;
    // Outside a wait the splash gets the input, and ignores it...
    ASSERT_TRUE(rig::ClickAndPressKeys(frame.x + 150, frame.y + 40));
    SettleDisplay();
    ASSERT_FALSE(input.seen.empty()) << "the input never reached the splash: the rest would prove nothing";

    // ...while the program waits it is dropped, and not kept for later either.
    input.seen.clear();
    ASSERT_TRUE(rig::ClickAndPressKeys(frame.x + 150, frame.y + 40));
    rig::HoldInHeadWait(std::chrono::seconds(1));
    SettleDisplay();
    EXPECT_EQ(input.seen, std::vector<std::string>());
    ASSERT_NE(wxGetApp().GetSplash(), nullptr);
    EXPECT_TRUE(Splash().IsShown());
    EXPECT_FALSE(platform::RunEnded());
}

// A close request (the window manager's, or a WM_CLOSE) ends the run: the
// wait it comes in gives up at once, though its budget is a minute, and no
// box follows.
TEST_F(WaitTest, CloseRequestEndsTheRunAndNothingMoreIsShown) {
    const Clock::time_point asked = Clock::now();
    rig::AskToClose(Splash());
    const rig::HeldExchange held = rig::HoldInHeadWait(std::chrono::seconds(60));
    EXPECT_FALSE(held.body);
    EXPECT_LT(SecondsSince(asked), 10.0) << "the wait went on after the close request";
    EXPECT_TRUE(platform::RunEnded());

    MessageCatcher catcher;
    ShowMessage(rig::texts::kConnectionProblem);
    EXPECT_TRUE(catcher.messages.empty()) << "a box after the run was ended";
    EXPECT_EQ(wxGetApp().GetSplash(), nullptr);

    // Every later wait fails before it starts.
    const Clock::time_point later = Clock::now();
    EXPECT_FALSE(rig::HoldInHeadWait(std::chrono::seconds(60)).body);
    EXPECT_LT(SecondsSince(later), 10.0);
}

// Without a close request the same wait lasts its budget and no longer: the
// waits above ended because of the request.
TEST_F(WaitTest, WithoutACloseRequestAWaitLastsItsBudget) {
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(rig::HoldInHeadWait(std::chrono::seconds(2)).body);
    const double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 6.0);
    EXPECT_FALSE(platform::RunEnded());
}

}  // namespace
