// GetUpdateLocation end to end: the compiled-in host on port 80, a service on
// loopback answering it, and the message the user sees when no location comes
// back; and the main sequence that runs it, up to the update check.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "app/app.h"
#include "tests/support/message_catcher.h"
#include "tests/support/loopback_server.h"
#include "tests/support/shared.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wszqf_messages.h"
#include "ui/splashlayout.h"
#include "utilities/net/servicehost.h"
#include "utilities/net/zqws.h"

namespace {

using namespace rig;
using rig::texts::kCaption;
using rig::texts::kConnectionProblem;

// The host compiled in; the hosts file maps the name the CMake cache holds, so a
// program built with another never reaches the service.
const std::string kHost = ServiceHost();

// A service on port 80 that answers every call with `body`.
LoopbackServer::Handler Answering(const std::string& body) {
    return [body](Connection& c) {
        c.ReadRequest();
        c.Send(HttpReply(LengthField(body.size()), body));
        c.WaitForPeerClose();
    };
}

struct Outcome {
    bool found;
    std::wstring url;
    std::vector<CaughtMessage> messages;
};

Outcome AskForUpdateLocation() {
    MessageCatcher catcher;
    Outcome outcome;
    outcome.url = L"left over";
    outcome.found = wxGetApp().GetUpdateLocation(outcome.url);
    outcome.messages = catcher.messages;
    return outcome;
}

void ExpectConnectionProblem(const Outcome& outcome) {
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.url, L"");
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, kConnectionProblem);
    EXPECT_EQ(outcome.messages[0].caption, kCaption);
}

TEST(ResolvedServiceHost, ReplyWithALocationGivesTheUrlWithoutAMessage) {
    const struct {
        std::string result;
        std::wstring url;
    } replies[] = {
        {"OK|x|http://updates.example/VLQ/info.ini", L"http://updates.example/VLQ/info.ini"},
        // The reply is read in the ANSI code page; its status in any letter case.
        {"ok|x|http://updates.example/m\xfcller.ini", L"http://updates.example/m\u00fcller.ini"},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.result);
        LoopbackServer server(Answering(SoapBody(reply.result)), TESSALOOM_SERVICE_ADDRESS, 80);
        const Outcome outcome = AskForUpdateLocation();
        EXPECT_TRUE(outcome.found);
        EXPECT_EQ(outcome.url, reply.url);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(server.Connections(), 1);
        EXPECT_EQ(server.LastRequest(), ExpectedWSZQFRequest(kHost));
    }
}

TEST(ResolvedServiceHost, EveryReplyWithoutALocationGivesTheSameMessage) {
    const std::string bodies[] = {
        SoapBody("ERR|x|http://updates.example/info.ini"),
        SoapBody("OKAY|x|http://updates.example/info.ini"),
        SoapBody("OK|x|"),
        SoapBody("OK"),
        SoapBody(""),
        "<soap:Envelope><soap:Body><soap:Fault/></soap:Body></soap:Envelope>",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        LoopbackServer server(Answering(body), TESSALOOM_SERVICE_ADDRESS, 80);
        ExpectConnectionProblem(AskForUpdateLocation());
        EXPECT_EQ(server.Connections(), 1);
    }
}

TEST(ResolvedServiceHost, NothingListeningGivesTheMessage) {
    ExpectConnectionProblem(AskForUpdateLocation());
}

// Pixels of pure black in the splash's bar, centred on `screen`; only the
// bar's fill is black.
int BarFillPixels(const wxImage& screen) {
    const SplashLayout layout = SplashLayoutAt(1.0);
    const int left = (screen.GetWidth() - layout.width) / 2;
    const int top = (screen.GetHeight() - layout.height) / 2;
    int count = 0;
    for (int y = top + layout.barTop; y < top + layout.barBottom; ++y) {
        for (int x = left + layout.barLeft; x < left + layout.barRight; ++x)
            count += screen.GetRed(x, y) == 0 && screen.GetGreen(x, y) == 0 && screen.GetBlue(x, y) == 0;
    }
    return count;
}

// The main sequence takes the splash to 100 % before the update check asks
// for its file. The update server photographs the screen when that request
// comes (the program waits for the reply, drawing nothing), then answers 404.
TEST(ResolvedServiceHost, MainSequenceFillsTheSplashBeforeTheUpdateCheck) {
    const TempFolder configHome("XDG_CONFIG_HOME");
    const TempFolder programFiles("ProgramFiles");
    const TempFolder shots;
    const std::string shot = (shots.Path() / "update-check.png").string();
    LoopbackServer service(Answering(SoapBody("OK|x|http://127.0.0.3/a/info.ini")), TESSALOOM_SERVICE_ADDRESS, 80);
    std::promise<bool> photographed;
    LoopbackServer update(
        [&](Connection& c) {
            c.ReadRequest();
            photographed.set_value(std::system(("/usr/bin/import -window root " + shot).c_str()) == 0);
            c.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        },
        "127.0.0.3", 80);

    MessageCatcher catcher;
    wxGetApp().RunMainSequence();
    ASSERT_EQ(catcher.messages.size(), 2u);
    EXPECT_EQ(catcher.messages[0].text, rig::texts::kBrandNotFound);
    EXPECT_EQ(catcher.messages[1].text, rig::texts::kInfoNotFound);

    std::future<bool> done = photographed.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "no update-info request";
    ASSERT_TRUE(done.get());
    const wxImage screen(shot, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(screen.IsOk());
    const SplashLayout layout = SplashLayoutAt(1.0);
    EXPECT_EQ(BarFillPixels(screen), layout.FillWidth(100) * (layout.barBottom - layout.barTop));
}

TEST(UnresolvedServiceHost, GivesTheMessageAndConnectsNowhere) {
    // A name that does not resolve must not fall back to "any address", which
    // would reach whatever listens on this machine.
    LoopbackServer server(Answering(SoapBody("OK|x|http://updates.example/info.ini")), "0.0.0.0", 80);
    ExpectConnectionProblem(AskForUpdateLocation());
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
