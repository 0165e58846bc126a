// Reading the update-info location out of the web service's reply.
#include <gtest/gtest.h>

#include <string>

#include "app/updatelocation.h"
#include "tests/tables/ansi_cases.h"

namespace {

TEST(UpdateLocationFromReply, TakesFieldTwoWhenTheStatusIsOk) {
    struct Case {
        const wchar_t* reply;
        const wchar_t* expected;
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
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateLocationFromReply(c.reply), c.expected) << c.reply;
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
              L"http://h.example/m\u00fcller.ini");
}

}  // namespace
