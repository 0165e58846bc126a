// One web-service call against loopback servers that each behave one way, well
// or badly, with the result the client must come back with.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <ostream>
#include <string>

#include "tests/support/loopback_server.h"
#include "tests/support/wszqf_messages.h"
#include "utilities/net/zqws.h"

namespace {

using namespace rig;

// The exchange's budgets with the head's per-byte wait and the body's wait
// shortened, so that behaviours that end in a time-out end quickly.
ZQWSBudgets Waits(int headSeconds, int bodySeconds) {
    ZQWSBudgets budgets = kZQWSBudgets;
    budgets.headByteWait = std::chrono::seconds(headSeconds);
    budgets.bodyTime = std::chrono::seconds(bodySeconds);
    return budgets;
}

const ZQWSBudgets kShort = Waits(1, 1);

const std::string kResult = "OK|x|http://updates.example/info.ini";
const std::string kGood = SoapBody(kResult);

enum class Then {
    AwaitClientClose,  // stay silent with the connection open until the client closes it
    Close,             // close at once
};

struct Behaviour {
    const char* name;
    std::string reply;
    Then then;
    std::string expected;
    bool waitsOutBudget = false;
    std::string trickled{};  // after `reply`, one byte a second
    std::string rest{};      // after `trickled`, at once
    ZQWSBudgets budgets = kShort;
};

std::string Reply(const std::string& body) { return HttpReply(LengthField(body.size()), body); }

std::string WithResult(const std::string& inner) { return SoapEnvelope("<WSZQFResponse>" + inner + "</WSZQFResponse>"); }

std::string Chunked(const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return HttpReply("Transfer-Encoding: chunked\r\n", std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n");
}

const Behaviour kBehaviours[] = {
    {"GoodReply", Reply(kGood), Then::AwaitClientClose, kResult},
    {"ErrorStatusWithResult", HttpReply(LengthField(kGood.size()), kGood, "HTTP/1.1 500 Internal Server Error\r\n"),
     Then::AwaitClientClose, kResult},
    {"FieldInOtherLetterCase", HttpReply("content-length: " + std::to_string(kGood.size()) + "\r\n", kGood),
     Then::AwaitClientClose, ""},
    {"FieldAtTheVeryStart", LengthField(kGood.size()) + "\r\n" + kGood, Then::AwaitClientClose, ""},
    {"FieldInsideEarlierValue",
     HttpReply("X-Note: Content-Length: " + std::to_string(kGood.size()) + "\r\nContent-Length: 0\r\n", kGood),
     Then::AwaitClientClose, kResult},
    {"SeveralSpacesAfterColon", HttpReply("Content-Length:      " + std::to_string(kGood.size()) + "\r\n", kGood),
     Then::AwaitClientClose, kResult},
    {"NoSpaceAfterColon", HttpReply("Content-Length:" + std::to_string(kGood.size()) + "\r\n", kGood),
     Then::AwaitClientClose, kResult},
    {"DeclaredZero", HttpReply("Content-Length: 0\r\n", kGood), Then::AwaitClientClose, ""},
    {"DeclaredNegative", HttpReply("Content-Length: -12\r\n", kGood), Then::AwaitClientClose, ""},
    {"DeclaredNotANumber", HttpReply("Content-Length: twelve\r\n", kGood), Then::AwaitClientClose, ""},
    {"DeclaredAboveCap", HttpReply("Content-Length: 1048577\r\n", kGood), Then::AwaitClientClose, ""},
    {"ChunkedWithoutLength", Chunked(kGood), Then::AwaitClientClose, ""},
    {"LfOnlyHeaderLines", "HTTP/1.1 200 OK\nContent-Length: " + std::to_string(kGood.size()) + "\n\n" + kGood,
     Then::AwaitClientClose, "", true},
    {"ClosesMidHeader", "HTTP/1.1 200 OK\r\nContent-Le", Then::Close, "", true},
    {"SilentMidHeader", "HTTP/1.1 200 OK\r\nContent-Le", Then::AwaitClientClose, "", true},
    {"ShortBodyThenClose", HttpReply(LengthField(kGood.size()), kGood.substr(0, kGood.size() / 2)), Then::Close, "",
     true},
    {"ShortBodyThenSilence", HttpReply(LengthField(kGood.size()), kGood.substr(0, kGood.size() / 2)), Then::AwaitClientClose,
     "", true},
    {"MoreBytesThanDeclared", Reply(kGood) + "<WSZQFResult>later</WSZQFResult>", Then::AwaitClientClose, kResult},
    {"EndTagOnlyPastDeclaredLength",
     HttpReply(LengthField(std::string("<WSZQFResult>abc").size()), "<WSZQFResult>abc</WSZQFResult>"),
     Then::AwaitClientClose, ""},
    {"ZeroByteInsideResult", Reply(WithResult(std::string("<WSZQFResult>OK|x|u\0rl</WSZQFResult>", 36))),
     Then::AwaitClientClose, ""},
    {"ZeroByteAfterResult", Reply(WithResult(std::string("<WSZQFResult>OK|x|url</WSZQFResult>\0tail", 40))),
     Then::AwaitClientClose, "OK|x|url"},
    {"ResultElementTwice", Reply(WithResult("<WSZQFResult>first</WSZQFResult><WSZQFResult>second</WSZQFResult>")),
     Then::AwaitClientClose, "first"},
    {"EndTagBeforeStartTag", Reply(WithResult("</WSZQFResult><WSZQFResult>a</WSZQFResult>")),
     Then::AwaitClientClose, ""},
    {"PrefixedResultElement", Reply(WithResult("<m:WSZQFResult>OK|x|u</m:WSZQFResult>")), Then::AwaitClientClose,
     ""},
    {"AttributedResultElement", Reply(WithResult("<WSZQFResult id=\"1\">OK|x|u</WSZQFResult>")),
     Then::AwaitClientClose, ""},
    {"EntityLeftAsIs", Reply(WithResult("<WSZQFResult>OK|x|http://h/a?b=1&amp;c=2</WSZQFResult>")),
     Then::AwaitClientClose, "OK|x|http://h/a?b=1&amp;c=2"},
    {"SoapFault", Reply(WithResult("<soap:Fault><soap:Reason>no</soap:Reason></soap:Fault>")),
     Then::AwaitClientClose, ""},
    // One header line takes twice the per-byte budget, but no byte of it is late.
    {"HeaderLineOneByteASecond", "HTTP/1.1 200 OK\r\n" + LengthField(kGood.size()) + "X-Slow: ",
     Then::AwaitClientClose, kResult, false, "ab\r\n", "\r\n" + kGood, Waits(2, 1)},
};

// Names the case in gtest's messages.
void PrintTo(const Behaviour& c, std::ostream* os) { *os << c.name; }

class ZQWSServerBehaviour : public ::testing::TestWithParam<Behaviour> {};

TEST_P(ZQWSServerBehaviour, GivesTheExpectedResult) {
    const Behaviour& b = GetParam();
    std::atomic<bool> requestComplete{false};
    std::atomic<bool> clientClosed{false};
    LoopbackServer server([&](Connection& c) {
        const std::string request = c.ReadRequest();
        requestComplete = request.find("</soap12:Envelope>") != std::string::npos;
        c.Send(b.reply);
        for (const char byte : b.trickled) {
            if (!c.Pause(std::chrono::seconds(1)) || !c.Send(std::string(1, byte))) return;
        }
        c.Send(b.rest);
        if (b.then == Then::AwaitClientClose) clientClosed = c.WaitForPeerClose();
    });
    CZQWS client("127.0.0.1", server.Port(), b.budgets);
    client.AddParam("func", "1");

    const auto start = std::chrono::steady_clock::now();
    const CStdStr<char> result = client.CallMethod("WSZQF");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result, b.expected);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(requestComplete);
    // Every way out of the call closes the connection; nobody waits for the server.
    if (b.then == Then::AwaitClientClose) {
        ASSERT_TRUE(server.WaitForHandled(1, std::chrono::seconds(10)));
        EXPECT_TRUE(clientClosed);
    }
    if (b.waitsOutBudget) {
        // One second of budget on a one-second clock: the client gives up once
        // the clock shows 2, which is between 1 and 2 seconds (plus a pause) away.
        EXPECT_GT(elapsed.count(), 1.0) << "gave up before the clock showed 2 seconds";
        EXPECT_LT(elapsed.count(), 3.5) << "went on waiting past its budget";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ZQWSServerBehaviour, ::testing::ValuesIn(kBehaviours),
                         [](const ::testing::TestParamInfo<Behaviour>& info) { return info.param.name; });

// A header of `size` bytes in all that declares the good body.
std::string HeaderOfSize(size_t size) {
    const std::string fields = LengthField(kGood.size());
    const std::string frame = "HTTP/1.1 200 OK\r\nX-Pad: \r\n" + fields + "\r\n";
    return "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(size - frame.size(), 'p') + "\r\n" + fields + "\r\n";
}

TEST(ZQWSExchange, HeaderUpToTheCapIsReadAndOneByteMoreIsRefused) {
    for (const size_t size : {kZQWSBudgets.maxHeadBytes, kZQWSBudgets.maxHeadBytes + 1}) {
        const std::string header = HeaderOfSize(size);
        ASSERT_EQ(header.size(), size);
        LoopbackServer server([&](Connection& c) {
            c.ReadRequest();
            c.Send(header + kGood);
            c.WaitForPeerClose();
        });
        CZQWS client("127.0.0.1", server.Port(), kShort);
        EXPECT_EQ(client.CallMethod("WSZQF"), size == kZQWSBudgets.maxHeadBytes ? kResult : "") << size;
    }
}

TEST(ZQWSExchange, HeaderThatNeverEndsIsCutOffByTheCap) {
    // The server sends header lines for as long as anyone reads them, far more
    // than socket buffers hold; only the cap lets the client leave early.
    const size_t kGiveUpAfter = 64u << 20;
    size_t sent = 0;
    bool clientLeft = false;
    {
        LoopbackServer server([&](Connection& c) {
            c.ReadRequest();
            const std::string line = "X-Pad: " + std::string(57, 'p') + "\r\n";
            if (!c.Send("HTTP/1.1 200 OK\r\n")) return;
            for (; sent < kGiveUpAfter; sent += line.size()) {
                if (!c.Send(line)) {
                    clientLeft = true;
                    return;
                }
            }
            clientLeft = c.WaitForPeerClose();
        });
        CZQWS client("127.0.0.1", server.Port(), Waits(30, 30));
        EXPECT_EQ(client.CallMethod("WSZQF"), "");
    }
    EXPECT_TRUE(clientLeft);
    EXPECT_LT(sent, kGiveUpAfter);
}

TEST(ZQWSExchange, ARequestTheSystemTakesOnlyPartOfGivesNothingAndNoMoreIsSent) {
    // A parameter far larger than the socket buffers hold; the server answers at
    // once, but reads nothing for a second.
    const std::string value(32u << 20, 'v');
    std::promise<size_t> received;
    LoopbackServer server([&](Connection& c) {
        size_t count = 0;
        if (c.Send(Reply(kGood)) && c.Pause(std::chrono::seconds(1)))
            c.WaitForPeerClose(std::chrono::seconds(60), &count);
        received.set_value(count);
    });
    CZQWS client("127.0.0.1", server.Port(), kShort);
    client.AddParam("func", value);
    EXPECT_EQ(client.CallMethod("WSZQF"), "");
    EXPECT_LT(received.get_future().get(), value.size());
}

TEST(ZQWSExchange, RefusedPortGivesNothing) {
    // Bound but not listening: the port is ours and every connect is refused.
    const Fd closed = BindTcp("127.0.0.1", 0, false);
    CZQWS client("127.0.0.1", PortOf(closed.Get()), kShort);
    client.AddParam("func", "1");
    EXPECT_EQ(client.CallMethod("WSZQF"), "");
}

}  // namespace
