// The update check against a server written for the test: the exact request it
// sends, and replies that are slow, cut short, endless or not HTTP at all.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/update_check_support.h"
#include "update/updatefetch.h"
#include "utilities/net/httpget.h"

namespace {

using namespace update_check_test;
using rig::Connection;
using rig::LoopbackServer;

using rig::hosts::kRawAddress;
const int kHttpPort = 80;
const std::wstring kRawUrl = TestUrl(L"http://{raw}/a/info.ini");
const std::wstring kRawSetupUrl = TestUrl(L"http://{raw}/a/VLQSetup.msi");

// The fetch's budgets with every wait shortened to `seconds`.
HttpGetBudgets EveryWait(int seconds) {
    HttpGetBudgets budgets = kUpdateInfoBudgets;
    budgets.connectTimeout = budgets.headWaitEach = budgets.bodyWaitEach = std::chrono::seconds(seconds);
    return budgets;
}

// The largest head the fetch takes.
const size_t kHttpMaxHeadBytes = kUpdateInfoBudgets.maxHeadBytes;

const std::string kInfo = "[SETUP]\r\nUpdate file=VLQSetup.msi\r\nVersionNumber=5.2\r\n";

std::string Reply(const std::string& body) {
    return rig::HttpReply(rig::LengthField(body.size()), body, "HTTP/1.0 200 OK\r\n");
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

bool HasLine(const std::string& head, const std::string& line) {
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(UpdateCheckRequest, IsAPlainGetWithTheTimeAndTheContentTypeHeader) {
    std::promise<std::string> head;
    std::promise<bool> closed;
    LoopbackServer server(
        [&](Connection& c) {
            head.set_value(c.ReadRequest());
            c.Send(Reply(kInfo));
            closed.set_value(c.WaitForPeerClose(std::chrono::seconds(10)));
        },
        kRawAddress, kHttpPort);
    auto closedLater = closed.get_future();
    bool closedBeforeMessage = false;

    const CheckRun run = RunCheck(L"5.2", kRawUrl, [&](const CaughtMessage&) {
        // The connection is closed before any message is shown.
        closedBeforeMessage = closedLater.wait_for(std::chrono::seconds(10)) == std::future_status::ready &&
                              closedLater.get();
    });

    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, kAlreadyLatest);
    EXPECT_TRUE(closedBeforeMessage);

    const std::string request = head.get_future().get();
    const size_t lineEnd = request.find("\r\n");
    ASSERT_NE(lineEnd, std::string::npos) << request;
    const std::string requestLine = request.substr(0, lineEnd);
    const std::string suffix = " HTTP/1.0";
    ASSERT_GT(requestLine.size(), suffix.size()) << requestLine;
    EXPECT_EQ(requestLine.substr(requestLine.size() - suffix.size()), suffix) << requestLine;
    EXPECT_TRUE(EndsInTimeBetween(requestLine.substr(0, requestLine.size() - suffix.size()), "GET /a/info.ini?p=",
                                  run.startTime, run.endTime))
        << requestLine;
    EXPECT_TRUE(HasLine(request, std::string("Host: ") + rig::hosts::kRawHost)) << request;
    EXPECT_TRUE(HasLine(request, "Content-type: text/html; charset=utf-8")) << request;
}

TEST(UpdateCheckReply, ArrivingByteByByteIsReadWhole) {
    // The blank line after the headers arrives split over several reads.
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            for (char byte : Reply(kInfo)) {
                if (!c.Send(std::string(1, byte))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        },
        kRawAddress, kHttpPort);
    const CheckRun run = RunCheck(L"5.1", kRawUrl);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.setupUrl, kRawSetupUrl);
    EXPECT_TRUE(run.messages.empty());
}

TEST(UpdateCheckReply, EndlessBodyIsCutAtTheCap) {
    const size_t limit = 64 * kUpdateInfoMaxBytes;
    std::promise<size_t> sent;
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            std::string chunk = "HTTP/1.0 200 OK\r\n\r\n" + kInfo;
            size_t total = 0;
            while (total < limit && c.Send(chunk)) {
                total += chunk.size();
                chunk = "; " + std::string(4000, 'x') + "\r\n";
            }
            sent.set_value(total);
        },
        kRawAddress, kHttpPort);
    const CheckRun run = RunCheck(L"5.1", kRawUrl);
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, kInfoNotFound);
    // The client stopped reading and hung up long before the server ran out.
    EXPECT_LT(sent.get_future().get(), limit);
}

TEST(UpdateCheckReply, SilentServerFailsAfterTheTimeOut) {
    std::promise<bool> closed;
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            closed.set_value(c.WaitForPeerClose(std::chrono::seconds(60)));
        },
        kRawAddress, kHttpPort);
    const auto start = std::chrono::steady_clock::now();
    const UpdateInfoFetch fetch = FetchUpdateInfo(kRawUrl, EveryWait(1));
    EXPECT_EQ(fetch.outcome, HttpGetOutcome::kFailed);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(fetch.text.empty());
    EXPECT_TRUE(closed.get_future().get()) << "the client hangs up once it gives up";
    EXPECT_GE(elapsed.count(), 0.9) << "gave up before its time-out";
    EXPECT_LT(elapsed.count(), 3.0) << "waited past its time-out";
}

TEST(UpdateCheckReply, SilenceAfterTheHeadersEndsTheBody) {
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            c.Send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + kInfo);
            c.WaitForPeerClose(std::chrono::seconds(60));
        },
        kRawAddress, kHttpPort);
    const UpdateInfoFetch fetch = FetchUpdateInfo(kRawUrl, EveryWait(1));
    EXPECT_EQ(fetch.outcome, HttpGetOutcome::kReplied);
    EXPECT_EQ(fetch.text, Widen(kInfo));
}

TEST(UpdateCheckReply, SilenceInsideACharacterOfABodyWithoutLengthKeepsTheWholeOnes) {
    // No length: the body ends where the server closes, and this server never
    // does. The wait that times out cuts the body, inside a character.
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            c.Send("HTTP/1.0 200 OK\r\n\r\n" + kInfo + "\xc5");
            c.WaitForPeerClose(std::chrono::seconds(60));
        },
        kRawAddress, kHttpPort);
    const UpdateInfoFetch fetch = FetchUpdateInfo(kRawUrl, EveryWait(1));
    EXPECT_EQ(fetch.outcome, HttpGetOutcome::kReplied);
    EXPECT_EQ(fetch.text, Widen(kInfo));
}

// A reply head of exactly `size` bytes, blank line included, announcing `body`.
std::string HeadOfSize(size_t size, const std::string& body) {
    const std::string start = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nX-Filler: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(size - start.size() - end.size(), 'x') + end;
}

TEST(UpdateCheckReply, HeadFillingItsCapWithoutItsBlankLineFailsWithoutWaiting) {
    // Exactly the cap, ending in a whole header line; the server then keeps the
    // connection open. No byte more may be taken, so nothing is worth a wait.
    const std::string head = HeadOfSize(kHttpMaxHeadBytes + 2, kInfo).substr(0, kHttpMaxHeadBytes);
    ASSERT_EQ(head.substr(head.size() - 3), "x\r\n");
    std::promise<bool> closed;
    LoopbackServer server(
        [&](Connection& c) {
            c.ReadRequest();
            c.Send(head);
            closed.set_value(c.WaitForPeerClose(std::chrono::seconds(60)));
        },
        kRawAddress, kHttpPort);
    const auto start = std::chrono::steady_clock::now();
    const UpdateInfoFetch fetch = FetchUpdateInfo(kRawUrl, EveryWait(5));
    EXPECT_EQ(fetch.outcome, HttpGetOutcome::kFailed);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(fetch.text.empty());
    EXPECT_TRUE(closed.get_future().get()) << "the client hangs up once it gives up";
    EXPECT_LT(elapsed.count(), 2.5) << "waited for bytes past the cap";
}

struct RawReply {
    const char* name;
    std::string reply;
    bool result;            // true: a newer setup, no message
    const wchar_t* message;  // the one message otherwise
    // Where given, the text the fetch alone comes back with (a run of its own).
    std::optional<std::string> fetched = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const RawReply& c) { return os << c.name; }

class UpdateCheckRawReply : public ::testing::TestWithParam<RawReply> {};

TEST_P(UpdateCheckRawReply, EndsInItsOutcome) {
    const RawReply& c = GetParam();
    LoopbackServer server(
        [&](Connection& connection) {
            connection.ReadRequest();
            connection.Send(c.reply);
        },
        kRawAddress, kHttpPort);
    if (c.fetched) {
        const UpdateInfoFetch fetch = FetchUpdateInfo(kRawUrl);
        EXPECT_EQ(fetch.outcome, HttpGetOutcome::kReplied);
        EXPECT_EQ(fetch.text, Widen(*c.fetched));
    }
    const CheckRun run = RunCheck(L"5.1", kRawUrl);
    EXPECT_EQ(run.result, c.result);
    if (c.result) {
        EXPECT_EQ(run.setupUrl, kRawSetupUrl);
        EXPECT_TRUE(run.messages.empty()) << Narrow(run.messages.front().text);
    } else {
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].text, c.message) << Narrow(run.messages[0].text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateCheckRawReply,
    ::testing::Values(
        RawReply{"http_1_1", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kInfo.size()) + "\r\n\r\n" + kInfo,
                 true, nullptr},
        // Redirections are not followed; their body is read like any other.
        RawReply{"redirect_with_file_as_body", "HTTP/1.0 301 Moved\r\nLocation: /b/info.ini\r\n\r\n" + kInfo, true,
                 nullptr},
        RawReply{"informational_status", "HTTP/1.0 100 Continue\r\n\r\n" + kInfo, true, nullptr},
        RawReply{"without_length_read_to_the_end", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + kInfo, true,
                 nullptr, kInfo},
        // The length promises more than comes; what came is a complete file.
        RawReply{"cut_short_leaves_the_text_received_so_far",
                 "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + kInfo, true, nullptr, kInfo},
        // Cut inside a character, it keeps the text up to the last whole one...
        RawReply{"cut_short_inside_a_character_keeps_the_whole_ones",
                 "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + kInfo + "\xe2\x82", true, nullptr, kInfo},
        // ...but a whole body that ends inside one is no UTF-8 file, whether its
        // length says where it ends or the server's close does.
        RawReply{"whole_body_ending_inside_a_character", Reply(kInfo + "\xe2\x82"), false, kInfoNotFound, ""},
        RawReply{"body_to_the_close_ending_inside_a_character",
                 "HTTP/1.0 200 OK\r\n\r\n" + kInfo + "\xe2\x82", false, kInfoNotFound, ""},
        // Only the announced length is taken.
        RawReply{"bytes_past_the_length", Reply(kInfo) + "\xff\xfe garbage", true, nullptr},
        RawReply{"head_at_its_limit", HeadOfSize(kHttpMaxHeadBytes, kInfo) + kInfo, true, nullptr},
        RawReply{"head_above_its_limit", HeadOfSize(kHttpMaxHeadBytes + 1, kInfo) + kInfo, false, kInfoNotFound},
        RawReply{"nothing", "", false, kInfoNotFound},
        RawReply{"not_http", "SSH-2.0-OpenSSH_9.2\r\n\r\n" + kInfo, false, kInfoNotFound},
        RawReply{"status_not_a_number", "HTTP/1.0 OK 200\r\n\r\n" + kInfo, false, kInfoNotFound},
        RawReply{"status_403", "HTTP/1.0 403 Forbidden\r\n\r\n" + kInfo, false, kInfoNotFound},
        RawReply{"status_503", "HTTP/1.1 503 Service Unavailable\r\n\r\n" + kInfo, false, kInfoNotFound},
        // Cut inside the head: the toolkit's own HTTP client spins for ever on these.
        RawReply{"cut_in_status_line", "HTTP/1.0 20", false, kInfoNotFound},
        RawReply{"cut_after_status_line", "HTTP/1.0 200 OK\r\n", false, kInfoNotFound},
        RawReply{"cut_in_header_line", "HTTP/1.0 200 OK\r\nContent-Le", false, kInfoNotFound},
        RawReply{"cut_before_blank_line", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n", false, kInfoNotFound},
        RawReply{"announced_above_cap",
                 "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kUpdateInfoMaxBytes + 1) + "\r\n\r\n" + kInfo,
                 false, kInfoNotFound}),
    [](const ::testing::TestParamInfo<RawReply>& info) { return std::string(info.param.name); });

}  // namespace
