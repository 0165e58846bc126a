// The application object's own services: its message box, the splash's
// lifetime and the embedded dialog resources.
#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "app/app.h"
#include "tests/support/message_catcher.h"
#include "tests/support/shared.h"
#include "ui/message.h"
#include "ui/splashwnd.h"

namespace {

namespace texts = rig::texts;

bool AnySplashWindowExists() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<CSplashWnd*>(window) && !window->IsBeingDeleted()) return true;
    }
    return false;
}

TEST(ShowMessage, ClosesTheSplashBeforeItsBoxOpens) {
    auto& app = wxGetApp();
    app.OpenSplash();
    app.SetSplashProgress(50);
    ASSERT_TRUE(AnySplashWindowExists());

    MessageCatcher catcher;
    bool splashOnScreenDuringBox = true;
    catcher.onMessage = [&](const CaughtMessage&) { splashOnScreenDuringBox = AnySplashWindowExists(); };
    ShowMessage(texts::kConnectionProblem);

    ASSERT_EQ(catcher.messages.size(), 1u);
    const CaughtMessage& box = catcher.messages[0];
    EXPECT_EQ(box.text, texts::kConnectionProblem);
    EXPECT_EQ(box.caption, texts::kCaption);
    EXPECT_EQ(box.style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
    EXPECT_EQ(box.style & (wxCANCEL | wxYES_NO), 0);
    EXPECT_FALSE(box.hasParent);
    EXPECT_FALSE(box.splashOpen);
    EXPECT_FALSE(splashOnScreenDuringBox);
    EXPECT_EQ(app.GetSplash(), nullptr);
}

TEST(ShowMessage, WithoutSplashShowsOnlyItsBox) {
    auto& app = wxGetApp();
    app.CloseSplash();
    MessageCatcher catcher;
    ShowMessage(texts::kBrandNotFound);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0].text, texts::kBrandNotFound);
    EXPECT_FALSE(AnySplashWindowExists());
}

TEST(Splash, CloseTwiceAndProgressWithoutSplashAreHarmless) {
    auto& app = wxGetApp();
    app.OpenSplash();
    app.SetSplashProgress(100);
    EXPECT_EQ(app.GetSplash()->GetProgress(), 100);
    app.CloseSplash();
    EXPECT_EQ(app.GetSplash(), nullptr);
    EXPECT_FALSE(AnySplashWindowExists());
    app.CloseSplash();
    app.SetSplashProgress(50);
    EXPECT_EQ(app.GetSplash(), nullptr);
}

// The running application object, as its constructor left the toolkit: no
// dialog or message of the toolkit's own ever reaches the user.

// Records what reaches the log.
class LogRecorder : public wxLog {
public:
    int records = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records; }
};

TEST(Application, LogsFatalErrorsOnly) {
    EXPECT_EQ(wxLog::GetLogLevel(), wxLOG_FatalError);
    LogRecorder recorder;
    wxLog* const previous = wxLog::SetActiveTarget(&recorder);
    wxLogError("an error");
    wxLogWarning("a warning");
    wxLogMessage("a message");
    wxLogSysError("a system error");
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(recorder.records, 0);
}

// With no handler a failed check of the toolkit's, or of the utilities'
// string class, reports nothing and the code goes on.
TEST(Application, HasRemovedTheAssertionHandler) {
    const wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
    EXPECT_EQ(handler, nullptr);
}

TEST(DialogResources, LoadedFromTheMemoryFileSystem) {
    auto& app = wxGetApp();
    wxXmlResource::Get()->InitAllHandlers();
    // Twice: the first may have to register the memory file system, the second finds it.
    app.InitXmlResource();
    app.InitXmlResource();
    EXPECT_NE(wxXmlResource::Get()->GetResourceNode("IDD_ABOUT"), nullptr);
}

}  // namespace
