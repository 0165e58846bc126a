// The fixture of the tests of what a wait does for the splash, on both
// builds: the splash open at half way, and the run resumed after each test,
// which may have ended it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include <wx/gdicmn.h>

#include "app/app.h"
#include "platform/waiting.h"
#include "tests/support/screen.h"
#include "ui/splashwnd.h"

namespace rig {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class SplashWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        wxGetApp().OpenSplash();
        wxGetApp().SetSplashProgress(50);
        SettleDisplay();
    }
    void TearDown() override {
        wxGetApp().CloseSplash();
        SettleDisplay();
        platform::ResumeRun();
    }
    CSplashWnd& Splash() { return *wxGetApp().GetSplash(); }
    wxRect Frame() { return wxRect(Splash().GetScreenPosition(), Splash().GetSize()); }
};

}  // namespace rig
