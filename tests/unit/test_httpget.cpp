// The request the update check sends and how it reads a reply head.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "tests/support/narrow.h"
#include "utilities/net/httpget.h"

namespace {

struct StatusCase {
    const char* line;
    bool success;
};

std::ostream& operator<<(std::ostream& os, const StatusCase& c) {
    return os << '"' << rig::Printable(std::string(c.line)) << '"';
}

class StatusLineTable : public ::testing::TestWithParam<StatusCase> {};

// The toolkit's client reads the second space-separated token and looks at
// its first digit only; the update check reads a status line no more strictly.
TEST_P(StatusLineTable, LetsTheBodyBeReadAsTheToolkitsClientWould) {
    EXPECT_EQ(IsHttpSuccessStatus(GetParam().line), GetParam().success);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTable,
    ::testing::Values(StatusCase{"HTTP/1.0 200 OK", true}, StatusCase{"HTTP/1.1 302 Found", true},
                      StatusCase{"HTTP/2.0 100 Continue", true}, StatusCase{"HTTP/1.0 399", true},
                      // Runs of spaces count as one; the token need not stand alone.
                      StatusCase{"HTTP/1.0  200 OK", true}, StatusCase{"HTTP/1.1 200OK", true},
                      StatusCase{" HTTP/1.0 200 OK", true}, StatusCase{"HTTP/1 2", true},
                      StatusCase{"HTTP/1.0 2000", true},
                      StatusCase{"HTTP/1.1 404 Not Found", false}, StatusCase{"HTTP/1.0 500 x", false},
                      StatusCase{"HTTP/1.0 020 OK", false}, StatusCase{"HTTP/1.0 -200 OK", false},
                      StatusCase{"HTTP/1.0\t200 OK", false}, StatusCase{"HTTP/1.0", false},
                      StatusCase{"HTTP/1.0   ", false}, StatusCase{"", false},
                      StatusCase{"http/1.0 200 OK", false}, StatusCase{"SSH-2.0-OpenSSH_9.2 200", false}));

struct LengthCase {
    const char* head;
    std::optional<long long> length;
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
    return os << '"' << rig::Printable(std::string(c.head)) << '"';
}

class ParseHttpContentLengthTable : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ParseHttpContentLengthTable, ReadsTheHeader) {
    EXPECT_EQ(ParseHttpContentLength(GetParam().head), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, ParseHttpContentLengthTable,
    ::testing::Values(
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 42\r\n", 42},
        LengthCase{"HTTP/1.0 200 OK\r\nServer: x\r\ncontent-length:7\r\nDate: y\r\n", 7},
        LengthCase{"HTTP/1.0 200 OK\r\nCONTENT-LENGTH: \t 0 \t\r\n", 0},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 42", 42},
        // The first one counts.
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n", 5},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n", LLONG_MAX},
        // The largest number, and one more: the digit that no longer fits saturates.
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807\r\n", LLONG_MAX},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n", LLONG_MAX},
        LengthCase{"HTTP/1.0 200 OK\r\n", std::nullopt}, LengthCase{"", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length:\r\n", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 4 2\r\n", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nX-Content-Length: 5\r\n", std::nullopt},
        LengthCase{"HTTP/1.0 200 OK\r\nContent-Lengths: 5\r\n", std::nullopt},
        // The status line is no header, whatever it says.
        LengthCase{"Content-Length: 5\r\nServer: x\r\n", std::nullopt}));

TEST(MakeHttpGetRequest, IsAnHttp10GetWithHostAgentAndTheExtraHeaders) {
    const std::string request =
        MakeHttpGetRequest("update.test", "/a/info.ini?p=17", "Content-type: text/html; charset=utf-8\r\n");
    const std::string start = "GET /a/info.ini?p=17 HTTP/1.0\r\nHost: update.test\r\nUser-Agent: wxWidgets ";
    ASSERT_EQ(request.compare(0, start.size(), start), 0) << request;
    const std::string end = "\r\nContent-type: text/html; charset=utf-8\r\n\r\n";
    ASSERT_GT(request.size(), start.size() + end.size()) << request;
    EXPECT_EQ(request.substr(request.size() - end.size()), end) << request;
    // One line for the agent: nothing but its version between the two parts.
    const std::string agentVersion = request.substr(start.size(), request.size() - start.size() - end.size());
    EXPECT_EQ(agentVersion.find_first_not_of("0123456789."), std::string::npos) << request;
}

}  // namespace
