// Reading the update-info location out of the web service's reply.
#include <gtest/gtest.h>

#include <string>

#include "update/updatelocation.h"
#include "tests/support/narrow.h"
#include "tests/support/os.h"
#include "tests/tables/ansi_cases.h"

namespace {

TEST(UpdateLocationFromReply, TakesFieldTwoWhenTheStatusIsOk) {
    // Fields are trimmed of white space as the platform's standard library
    // classifies it: the Windows run-time counts U+00A0 (no-break space, the
    // byte A0 of code page 1252) as white space, glibc's C locale does not.
    // Where the two differ a row gives the Windows answer too.
    struct Case {
        const wchar_t* reply;
        const wchar_t* expected;
        const wchar_t* onWindows = nullptr;
    };
    const Case cases[] = {
        {L"OK|x|http://h.example/info.ini", L"http://h.example/info.ini"},
        {L"ok|x|url", L"url"},
        {L"oK|x|url", L"url"},
        {L" OK \t| x |  url  ", L"url"},
        {L"OK|x|url|more|fields", L"url"},
        {L"OK||url", L"url"},
        {L"OKAY|x|url", L""},
        {L"O|x|url", L""},
        {L"ERR|x|url", L""},
        {L"|x|url", L""},
        {L"OK", L""},
        {L"OK|x", L""},
        {L"OK|x|", L""},
        {L"OK|x|   ", L""},
        {L"", L""},
        // Glibc: the status is no "OK" and the user hears of a connection
        // problem; Windows: the setup is offered.
        {L"OK\u00a0|x|http://h.example/info.ini", L"", L"http://h.example/info.ini"},
        {L"OK|x|\u00a0http://h.example/info.ini\u00a0", L"\u00a0http://h.example/info.ini\u00a0",
         L"http://h.example/info.ini"},
    };
    for (const Case& c : cases) {
        const std::wstring expected = rig::RunsOnWindows() && c.onWindows ? c.onWindows : c.expected;
        // An empty expectation is a reply that names no location.
        const std::optional<std::wstring> location =
            expected.empty() ? std::nullopt : std::optional<std::wstring>(expected);
        EXPECT_EQ(UpdateLocationFromReply(c.reply), location) << rig::Narrow(c.reply);
    }
}

TEST(WidenServiceReply, ReadsBytesAsWindows1252NotUtf8) {
    int rows = 0;
    for (const AnsiCase& c : kAnsiCases) {
        if (c.codePage != kWestEuropeanCodePage) continue;
        EXPECT_EQ(WidenServiceReply(c.narrow), c.wide);
        ++rows;
    }
    EXPECT_GE(rows, 5);
}

TEST(WidenServiceReply, EveryByteBecomesOneCharacter) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::wstring wide = WidenServiceReply(all);
    ASSERT_EQ(wide.size(), all.size());
    for (int byte = 1; byte < 128; ++byte) EXPECT_EQ(wide[byte - 1], static_cast<wchar_t>(byte));
}

TEST(UpdateLocationFromReply, NonAsciiUrlComesThroughTheCodePage) {
    EXPECT_EQ(UpdateLocationFromReply(WidenServiceReply("OK|x|http://h.example/m\xfcller.ini")),
              std::optional<std::wstring>(L"http://h.example/m\u00fcller.ini"));
}

}  // namespace
