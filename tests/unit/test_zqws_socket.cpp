// The socket routines on their own: the one write of the request, the
// one-second clock budget, waiting without spinning, reading lines and headers,
// and the budgets the program's web-service calls run with.
#include <gtest/gtest.h>
#include <wx/socket.h>

#include <chrono>
#include <ctime>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/wszqf_messages.h"
#include "utilities/net/zqws.h"

namespace {

using rig::Connection;
using rig::LoopbackServer;
using Seconds = std::chrono::duration<double>;

// Returns just after the one-second clock has ticked, with the new reading.
std::time_t AfterClockTick() {
    const std::time_t before = std::time(nullptr);
    std::time_t now;
    while ((now = std::time(nullptr)) == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return now;
}

TEST(SocketRead, GivesUpOnceTheClockShowsBudgetPlusOneSecond) {
    LoopbackServer server([](Connection& c) { c.WaitForPeerClose(); });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));

    const std::time_t ticked = AfterClockTick();
    const auto start = std::chrono::steady_clock::now();
    char byte;
    EXPECT_FALSE(socket_read(s, &byte, 1, 1));
    const Seconds elapsed = std::chrono::steady_clock::now() - start;

    // Started just after a tick, the clock shows 2 seconds only about 2 s later.
    EXPECT_GE(std::time(nullptr) - ticked, 2);
    EXPECT_GT(elapsed.count(), 1.8);
    EXPECT_LT(elapsed.count(), 3.0);
}

TEST(SocketRead, TakesAByteWhileTheClockShowsExactlyTheBudget) {
    // The server answers 1.5 s after the client's signal: the clock then shows 1
    // second elapsed, which a budget of 1 still allows.
    LoopbackServer server([](Connection& c) {
        char signal;
        if (c.Receive(&signal, 1) != 1) return;
        if (!c.Pause(std::chrono::milliseconds(1500))) return;
        c.Send("x");
        c.WaitForPeerClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));

    const std::time_t ticked = AfterClockTick();
    ASSERT_TRUE(socket_write(s, "g", 1));
    char byte = 0;
    EXPECT_TRUE(socket_read(s, &byte, 1, 1));
    EXPECT_EQ(byte, 'x');
    EXPECT_EQ(std::time(nullptr) - ticked, 1);
}

TEST(SocketRead, NoBudgetMeansNoLimitAndAllBytesAreStored) {
    LoopbackServer server([](Connection& c) {
        c.Send("ab");
        if (!c.Pause(std::chrono::milliseconds(1200))) return;
        c.Send("cdef");
        c.WaitForPeerClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    char buffer[7] = {};
    EXPECT_TRUE(socket_read(s, buffer, 6, 0));
    EXPECT_STREQ(buffer, "abcdef");
}

struct StallCase {
    const char* name;
    bool peerCloses;
};

// Names the case in gtest's messages.
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class SocketReadStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(SocketReadStall, WaitsWithoutSpinning) {
    const bool peerCloses = GetParam().peerCloses;
    LoopbackServer server([peerCloses](Connection& c) {
        if (!peerCloses) c.WaitForPeerClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));

    const double cpuStart = rig::ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    char byte;
    EXPECT_FALSE(socket_read(s, &byte, 1, 1));
    const Seconds wall = std::chrono::steady_clock::now() - start;
    const double cpu = rig::ThreadCpuSeconds() - cpuStart;

    EXPECT_GT(wall.count(), 1.0);
    EXPECT_LT(cpu, wall.count() / 10) << "cpu " << cpu << " s over " << wall.count() << " s";
}

INSTANTIATE_TEST_SUITE_P(Peer, SocketReadStall,
                         ::testing::Values(StallCase{"SilentButOpen", false}, StallCase{"Closed", true}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

TEST(SocketReadHeader, EndsAtTheFirstCrLfLineAndKeepsLineEnds) {
    LoopbackServer server([](Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nA: b\n\r\nbody");
        c.WaitForPeerClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));

    CStdStr<char> line = "stale";
    ASSERT_TRUE(socket_read_line(s, line));
    EXPECT_EQ(line, "HTTP/1.1 200 OK\r\n");
    CStdStr<char> header;
    ASSERT_TRUE(socket_read_header(s, header));
    EXPECT_EQ(header, "A: b\n\r\n");
    char body[5] = {};
    EXPECT_TRUE(socket_read(s, body, 4, 1));
    EXPECT_STREQ(body, "body");
}

TEST(SocketReadHeader, LfOnlyBlankLineDoesNotEndIt) {
    LoopbackServer server([](Connection& c) {
        c.Send("HTTP/1.1 200 OK\n\n");
        c.WaitForPeerClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    CStdStr<char> header;
    EXPECT_FALSE(socket_read_header(s, header, std::chrono::seconds(1), kZQWSBudgets.maxHeadBytes));
    EXPECT_EQ(header, "HTTP/1.1 200 OK\n\n");
}

TEST(SocketReadHeader, CapCountsEveryByteOfTheHeader) {
    const std::string reply = "HTTP/1.1 200 OK\r\nLong: 0123456789\r\n\r\n";
    struct Case {
        int cap;
        bool complete;
    };
    for (const Case c : {Case{static_cast<int>(reply.size()), true}, Case{static_cast<int>(reply.size()) - 1, false},
                         Case{10, false}}) {
        LoopbackServer server([&](Connection& conn) {
            conn.Send(reply);
            conn.WaitForPeerClose();
        });
        wxSocketClient s(wxSOCKET_NONE);
        ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
        CStdStr<char> header;
        EXPECT_EQ(socket_read_header(s, header, std::chrono::seconds(1), static_cast<size_t>(c.cap)), c.complete) << c.cap;
        EXPECT_LE(header.GetLength(), c.cap);
    }
}

TEST(SocketWrite, SendsTheWholeRequestInOneWrite) {
    std::promise<std::string> received;
    LoopbackServer server([&](Connection& c) { received.set_value(c.ReadRequest()); });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    const std::string request = "POST /zqdb.asmx HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody";
    EXPECT_TRUE(socket_write(s, request.data(), static_cast<int>(request.size())));
    EXPECT_EQ(s.LastCount(), request.size());
    EXPECT_EQ(received.get_future().get(), request);
}

// Far more than the socket buffers of both ends hold while the server reads
// nothing: the system takes part of it, and the rest is never sent, although
// the server starts reading a second later and would take it all.
TEST(SocketWrite, APartialWriteFailsAndNothingMoreIsSent) {
    const std::string request(32u << 20, 'r');
    std::promise<size_t> received;
    LoopbackServer server([&](Connection& c) {
        size_t count = 0;
        if (c.Pause(std::chrono::seconds(1))) c.WaitForPeerClose(std::chrono::seconds(60), &count);
        received.set_value(count);
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    EXPECT_FALSE(socket_write(s, request.data(), static_cast<int>(request.size())));
    const size_t taken = s.LastCount();
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, request.size());
    s.Close();
    EXPECT_EQ(received.get_future().get(), taken);
}

// Writes into a connection whose server reads nothing: each takes what still
// fits at once, and fails as a partial write, until the buffers of both ends
// are full; then the one write waits for room up to the socket's time-out, and fails.
TEST(SocketWrite, AWriteThatTimesOutFails) {
    const std::string filler(4u << 20, 'f');
    LoopbackServer server([](Connection& c) { c.Pause(std::chrono::seconds(30)); });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    s.SetTimeout(1);
    for (int write = 0; write < 64; ++write) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(socket_write(s, filler.data(), static_cast<int>(filler.size())));
        const Seconds elapsed = std::chrono::steady_clock::now() - start;
        if (s.LastCount() != 0) continue;
        EXPECT_GT(elapsed.count(), 0.9) << "gave up before the socket's time-out";
        EXPECT_LT(elapsed.count(), 3.0) << "waited past the socket's time-out";
        return;
    }
    ADD_FAILURE() << "64 writes of 4 MiB never filled the buffers";
}

TEST(SocketWrite, AWriteToAConnectionTheServerResetFails) {
    // Once the client has connected, the server's end is closed with a zero
    // linger time, which sends a reset.
    std::promise<void> connected;
    std::shared_future<void> connectedLater = connected.get_future().share();
    LoopbackServer server([connectedLater](Connection& c) {
        connectedLater.wait_for(std::chrono::seconds(10));
        c.ResetOnClose();
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    connected.set_value();
    ASSERT_TRUE(server.WaitForHandled(1, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(socket_write(s, "request", 7));
    EXPECT_EQ(s.LastCount(), 0u);
}

TEST(SocketWrite, ANegativeLengthSendsNothing) {
    std::promise<size_t> received;
    LoopbackServer server([&](Connection& c) {
        size_t count = 0;
        c.WaitForPeerClose(std::chrono::seconds(10), &count);
        received.set_value(count);
    });
    wxSocketClient s(wxSOCKET_NONE);
    ASSERT_TRUE(socket_connect(s, "127.0.0.1", server.Port()));
    EXPECT_FALSE(socket_write(s, "request", -1));
    s.Close();
    EXPECT_EQ(received.get_future().get(), 0u);
}

TEST(SocketConnect, FailsForARefusedPortAndSucceedsForAListener) {
    const rig::Fd closed = rig::BindTcp("127.0.0.1", 0, false);
    wxSocketClient refused(wxSOCKET_NONE);
    EXPECT_FALSE(socket_connect(refused, "127.0.0.1", rig::PortOf(closed.Get())));

    LoopbackServer server([](Connection&) {});
    wxSocketClient accepted(wxSOCKET_NONE);
    EXPECT_TRUE(socket_connect(accepted, "127.0.0.1", server.Port()));
    EXPECT_EQ(accepted.GetTimeout(), 600);
}

// The budgets the program's web-service client runs with, each shown by a
// server that needs them; a client made for an endpoint takes the same ones.

TEST(ZQWSDefaultBudgets, AHeaderByteFourAndAHalfSecondsLateIsStillTaken) {
    const std::string body = rig::SoapBody("OK|x|u");
    LoopbackServer server([&](Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\n");
        if (!c.Pause(std::chrono::milliseconds(4500))) return;
        c.Send(rig::LengthField(body.size()) + "\r\n" + body);
        c.WaitForPeerClose();
    });
    CZQWS client("127.0.0.1", server.Port());
    EXPECT_EQ(client.CallMethod("WSZQF"), "OK|x|u");
}

// Ten seconds for the body on the one-second clock: the client gives up once
// the clock shows 11 seconds since it began reading the body. The server sends
// the header and half the body just after a tick, so the client begins within
// that second and gives up 11 seconds after the tick at the earliest, about a
// second later than a budget of 9 would.
TEST(ZQWSDefaultBudgets, ABodyThatStopsHalfWayIsGivenUpElevenClockSecondsAfterItStarts) {
    const std::string body = rig::SoapBody("OK|x|u");
    std::promise<Seconds> heldFor;
    LoopbackServer server([&](Connection& c) {
        c.ReadRequest();
        AfterClockTick();
        const auto sent = std::chrono::steady_clock::now();
        c.Send(rig::HttpReply(rig::LengthField(body.size()), body.substr(0, body.size() / 2)));
        c.WaitForPeerClose(std::chrono::seconds(60));
        heldFor.set_value(std::chrono::steady_clock::now() - sent);
    });
    CZQWS client("127.0.0.1", server.Port());
    EXPECT_EQ(client.CallMethod("WSZQF"), "");
    const Seconds held = heldFor.get_future().get();
    EXPECT_GT(held.count(), 10.5) << "gave up before the clock showed 11 seconds";
    EXPECT_LT(held.count(), 13.5) << "went on waiting past its budget";
}

}  // namespace
