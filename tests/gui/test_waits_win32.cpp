// What only Windows asks of the splash while the program waits: Alt+F4, the
// system's own close key, and the end of the user's session.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/waiting.h"
#include "tests/gui/splash_wait.h"
#include "tests/support/waits.h"
#include "tests/support/window_requests.h"
#include "ui/splashwnd.h"

namespace {

using rig::Clock;
using rig::SecondsSince;
using WindowsWaitTest = rig::SplashWaitTest;

TEST_F(WindowsWaitTest, AltF4EndsTheRun) {
    const Clock::time_point pressed = Clock::now();
    ASSERT_TRUE(rig::PressAltF4(Splash()));
    EXPECT_FALSE(rig::HoldInHeadWait(std::chrono::seconds(60)).body);
    EXPECT_LT(SecondsSince(pressed), 10.0) << "the wait went on after Alt+F4";
    EXPECT_TRUE(platform::RunEnded());
}

// The question may be followed by a session that goes on after all: only the
// end itself ends the run, and the program is still here to unwind it (the
// toolkit on its own would leave the process then and there, with status 0).
TEST_F(WindowsWaitTest, TheSessionsEndEndsTheRunTheQuestionDoesNot) {
    EXPECT_TRUE(rig::AskToEndSession(Splash())) << "the program would hold up the end of the session";
    EXPECT_FALSE(platform::RunEnded());
    rig::EndSession(Splash(), false);
    EXPECT_FALSE(platform::RunEnded());

    rig::EndSession(Splash(), true);
    EXPECT_TRUE(platform::RunEnded());
    const Clock::time_point ended = Clock::now();
    EXPECT_FALSE(rig::HoldInHeadWait(std::chrono::seconds(60)).body);
    EXPECT_LT(SecondsSince(ended), 10.0);
}

}  // namespace
