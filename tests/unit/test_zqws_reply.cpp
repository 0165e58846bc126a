// Reading a web-service reply: the declared body length and the result element.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "utilities/net/zqws.h"

namespace {

// Most header cases put this line in front so that the field name does not sit at offset 0, a
// position from which the "at the very start" case expects no length.
const std::string kStatus = "HTTP/1.1 200 OK\r\n";

TEST(ZQWSContentLength, FollowsTheFirstOccurrenceByAtoiRules) {
    struct Case {
        const char* name;
        std::string header;
        // Empty stands alike for an absent field, a value of zero or less, text without digits and
        // a length above the cap, so a caller cannot tell these apart.
        std::optional<int> expected;
    };
    // The search is plain text, so a match inside the status line (9) or an earlier value (7) wins
    // over the real field further on. The cap itself, 1048576, is accepted and one more is not.
    // 4294967338 is 2^32 + 42 and 18446744073709551658 is 2^64 + 42, so a conversion that merely
    // truncated would return a plausible 42 for both.
    const Case cases[] = {
        {"plain", kStatus + "Content-Length: 42\r\n\r\n", 42},
        {"after other fields", kStatus + "Server: x\r\nContent-Length: 42\r\nX-A: b\r\n\r\n", 42},
        {"other letter case", kStatus + "content-length: 42\r\n\r\n", std::nullopt},
        {"absent", kStatus + "Transfer-Encoding: chunked\r\n\r\n", std::nullopt},
        {"at the very start", "Content-Length: 42\r\n\r\n", std::nullopt},
        {"inside an earlier value", kStatus + "X-Note: Content-Length: 7\r\nContent-Length: 42\r\n\r\n", 7},
        {"in the status line", "HTTP/1.1 200 Content-Length: 9\r\nContent-Length: 42\r\n\r\n", 9},
        {"several spaces", kStatus + "Content-Length:      42\r\n\r\n", 42},
        {"no space", kStatus + "Content-Length:42\r\n\r\n", 42},
        {"tab", kStatus + "Content-Length:\t42\r\n\r\n", 42},
        {"value on the next line", kStatus + "Content-Length:\r\n 42\r\n\r\n", 42},
        {"plus sign", kStatus + "Content-Length: +42\r\n\r\n", 42},
        {"digits then text", kStatus + "Content-Length: 42abc\r\n\r\n", 42},
        {"zero", kStatus + "Content-Length: 0\r\n\r\n", std::nullopt},
        {"negative", kStatus + "Content-Length: -5\r\n\r\n", std::nullopt},
        {"not a number", kStatus + "Content-Length: abc\r\n\r\n", std::nullopt},
        {"sign without digits", kStatus + "Content-Length: -\r\n\r\n", std::nullopt},
        {"at the cap", kStatus + "Content-Length: 1048576\r\n\r\n", 1048576},
        {"above the cap", kStatus + "Content-Length: 1048577\r\n\r\n", std::nullopt},
        {"wraps to 42 as a 32-bit number", kStatus + "Content-Length: 4294967338\r\n\r\n", std::nullopt},
        {"wraps to 42 as a 64-bit number", kStatus + "Content-Length: 18446744073709551658\r\n\r\n", std::nullopt},
        {"far past any range", kStatus + "Content-Length: 99999999999999999999999999\r\n\r\n", std::nullopt},
        {"field name ends the text", kStatus + "Content-Length:", std::nullopt},
        {"one byte after the name", kStatus + "Content-Length:7", 7},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(ZQWSContentLength(c.header), c.expected) << c.name;
}

TEST(ZQWSExtractResult, TakesTheBytesBetweenTheFirstStartAndFirstEndTag) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // The tags are matched as exact text made from the method name plus "Result", so a prefix, an
    // attribute or other letter case finds nothing. In "end tag before start tag" the first end
    // tag is at 0 and the start tag at 14, which yields nothing although a complete element
    // follows. An empty element and a missing one both give an empty string.
    const Case cases[] = {
        {"plain", "<x><WSZQFResult>OK|x|http://h/u.ini</WSZQFResult></x>", "OK|x|http://h/u.ini"},
        {"twice", "<WSZQFResult>a</WSZQFResult><WSZQFResult>b</WSZQFResult>", "a"},
        {"end tag before start tag", "</WSZQFResult><WSZQFResult>a</WSZQFResult>", ""},
        {"no end tag", "<WSZQFResult>a", ""},
        {"no start tag", "a</WSZQFResult>", ""},
        {"prefixed", "<m:WSZQFResult>a</m:WSZQFResult>", ""},
        {"attributed", "<WSZQFResult xml:lang=\"en\">a</WSZQFResult>", ""},
        {"self-closing", "<WSZQFResult/>", ""},
        {"empty element", "<WSZQFResult></WSZQFResult>", ""},
        {"entity kept", "<WSZQFResult>a&amp;b&#124;c</WSZQFResult>", "a&amp;b&#124;c"},
        {"white space and markup kept", "<WSZQFResult> <b>x</b>\r\n</WSZQFResult>", " <b>x</b>\r\n"},
        {"letter case matters", "<wszqfResult>a</wszqfResult>", ""},
        {"another method", "<OtherResult>a</OtherResult>", ""},
        {"non-ASCII bytes unchanged", "<WSZQFResult>\xe9\x80\xff</WSZQFResult>", "\xe9\x80\xff"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZQWSExtractResult(c.body, "WSZQF"), c.expected) << c.name;
}

}  // namespace
