// GetUpdateLocation end to end: the compiled-in host on port 80, a service on
// loopback answering it, and the message the user sees when no location comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "tests/support/message_catcher.h"
#include "tests/support/loopback_server.h"
#include "tests/support/shared.h"
#include "tests/support/wszqf_messages.h"
#include "utilities/net/zqws.h"

namespace {

using namespace rig;
using rig::texts::kCaption;
using rig::texts::kConnectionProblem;

const std::string kHost = TESSALOOM_SERVICE_HOST;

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

TEST(UnresolvedServiceHost, GivesTheMessageAndConnectsNowhere) {
    // A name that does not resolve must not fall back to "any address", which
    // would reach whatever listens on this machine.
    LoopbackServer server(Answering(SoapBody("OK|x|http://updates.example/info.ini")), "0.0.0.0", 80);
    ExpectConnectionProblem(AskForUpdateLocation());
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
