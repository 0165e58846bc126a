// The maker's download prefix, applied as a browser reads the URL it is handed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "update/updateinfo.h"
#include "utilities/url.h"

namespace {

const wchar_t kPrefix[] = L"https://downloads.example.com/corvellan/";

struct PinCase {
    const char* name;
    const wchar_t* prefix;
    const wchar_t* url;
    bool allowed;
};

std::ostream& operator<<(std::ostream& os, const PinCase& c) { return os << c.name; }

class DownloadPinTable : public ::testing::TestWithParam<PinCase> {};

TEST_P(DownloadPinTable, AllowsOnlyWhatLiesUnderThePrefix) {
    const PinCase& c = GetParam();
    EXPECT_EQ(IsUnderDownloadPrefix(c.url, c.prefix), c.allowed) << "url: " << ::testing::PrintToString(std::wstring(c.url));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DownloadPinTable,
    ::testing::Values(
        PinCase{"InsideThePrefix", kPrefix, L"https://downloads.example.com/corvellan/VLQSetup.msi", true},
        PinCase{"SubFolder", kPrefix, L"https://downloads.example.com/corvellan/5.2/VLQSetup.msi", true},
        PinCase{"TheFolderItself", kPrefix, L"https://downloads.example.com/corvellan/", true},
        PinCase{"FolderWithoutItsSlash", kPrefix, L"https://downloads.example.com/corvellan", false},
        PinCase{"SiblingFolderSharingTheName", kPrefix, L"https://downloads.example.com/corvellan-old/x.msi", false},
        PinCase{"AnotherFolder", kPrefix, L"https://downloads.example.com/other/VLQSetup.msi", false},
        PinCase{"AnotherHost", kPrefix, L"https://evil.test/corvellan/VLQSetup.msi", false},
        PinCase{"HostStartingWithThePrefixHost", kPrefix,
                L"https://downloads.example.com.evil.test/corvellan/VLQSetup.msi", false},
        PinCase{"HostEndingWithThePrefixHost", kPrefix, L"https://evildownloads.example.com/corvellan/x.msi", false},
        PinCase{"UserInformation", kPrefix, L"https://downloads.example.com@evil.test/corvellan/VLQSetup.msi", false},
        PinCase{"UserInformationBeforeTheHost", kPrefix,
                L"https://user:pass@downloads.example.com/corvellan/VLQSetup.msi", false},
        PinCase{"DotSegmentsOut", kPrefix, L"https://downloads.example.com/corvellan/../other/VLQSetup.msi", false},
        PinCase{"DotSegmentsThatStayInside", kPrefix,
                L"https://downloads.example.com/corvellan/5.1/.././5.2/VLQSetup.msi", true},
        PinCase{"EscapedDotsOut", kPrefix, L"https://downloads.example.com/corvellan/%2e%2e/other/x.msi", false},
        PinCase{"EscapedDotsInUpperCaseOut", kPrefix, L"https://downloads.example.com/corvellan/%2E./other/x.msi",
                false},
        PinCase{"HalfEscapedDotsOut", kPrefix, L"https://downloads.example.com/corvellan/.%2e/other/x.msi", false},
        PinCase{"DotsOnlyInANameStayInside", kPrefix, L"https://downloads.example.com/corvellan/...x/..msi", true},
        PinCase{"DotDotAtTheEndLeavesTheFolder", kPrefix, L"https://downloads.example.com/corvellan/..", false},
        PinCase{"BackslashesAsSlashes", kPrefix, L"https:\\\\downloads.example.com\\corvellan\\VLQSetup.msi", true},
        PinCase{"BackslashDotSegmentsOut", kPrefix, L"https://downloads.example.com/corvellan\\..\\other\\x.msi",
                false},
        PinCase{"BackslashEndsTheHost", kPrefix, L"https://evil.test\\@downloads.example.com/corvellan/x.msi",
                false},
        PinCase{"EscapedSlashOut", kPrefix, L"https://downloads.example.com/corvellan/..%2Fother%2Fx.msi", false},
        PinCase{"EscapedBackslashOut", kPrefix, L"https://downloads.example.com/corvellan/..%5cother%5cx.msi",
                false},
        PinCase{"LetterCaseOfSchemeAndHost", kPrefix, L"HTTPS://Downloads.EXAMPLE.com/corvellan/VLQSetup.msi", true},
        PinCase{"LetterCaseOfThePath", kPrefix, L"https://downloads.example.com/Corvellan/VLQSetup.msi", false},
        PinCase{"DefaultPortWrittenOut", kPrefix, L"https://downloads.example.com:443/corvellan/VLQSetup.msi", true},
        PinCase{"DefaultPortWithLeadingZero", kPrefix, L"https://downloads.example.com:0443/corvellan/x.msi", true},
        PinCase{"EmptyPortIsTheDefault", kPrefix, L"https://downloads.example.com:/corvellan/VLQSetup.msi", true},
        PinCase{"OtherPort", kPrefix, L"https://downloads.example.com:8443/corvellan/VLQSetup.msi", false},
        PinCase{"PortThatIsNoPort", kPrefix, L"https://downloads.example.com:44x/corvellan/VLQSetup.msi", false},
        PinCase{"PortOutOfRange", kPrefix, L"https://downloads.example.com:65979/corvellan/VLQSetup.msi", false},
        PinCase{"PrefixPortNamedByTheUrlsDefault", L"http://downloads.example.com:80/corvellan/",
                L"http://downloads.example.com/corvellan/VLQSetup.msi", true},
        PinCase{"HttpAgainstHttps", kPrefix, L"http://downloads.example.com/corvellan/VLQSetup.msi", false},
        PinCase{"HttpsAgainstHttp", L"http://downloads.example.com/corvellan/",
                L"https://downloads.example.com/corvellan/VLQSetup.msi", false},
        // Only the scheme differs: plain HTTP on the TLS port is still plain HTTP.
        PinCase{"HttpOnTheHttpsPortAgainstHttps", kPrefix,
                L"http://downloads.example.com:443/corvellan/VLQSetup.msi", false},
        PinCase{"HttpsOnTheHttpPortAgainstHttp", L"http://downloads.example.com/corvellan/",
                L"https://downloads.example.com:80/corvellan/VLQSetup.msi", false},
        PinCase{"QueryAndFragment", kPrefix, L"https://downloads.example.com/corvellan/VLQSetup.msi?v=5.2#top", true},
        PinCase{"PrefixOnlyInTheQuery", kPrefix, L"https://downloads.example.com/other?/corvellan/x.msi", false},
        PinCase{"PrefixOnlyInTheFragment", kPrefix, L"https://downloads.example.com/other#/corvellan/x.msi", false},
        PinCase{"SchemeWithoutSlashes", kPrefix, L"https:downloads.example.com/corvellan/VLQSetup.msi", true},
        PinCase{"NotAWebUrl", kPrefix, L"file://downloads.example.com/corvellan/VLQSetup.msi", false},
        PinCase{"SpaceInside", kPrefix, L"https://downloads.example.com/corvellan/VLQ Setup.msi", false},
        PinCase{"EmptyPrefixAllowsEverything", L"", L"https://evil.test/anything.msi", true},
        PinCase{"EmptyPrefixAllowsEvenUserInformation", L"", L"http://a@evil.test/x", true}),
    [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

// The program judges the URL it hands the browser, so a character that the
// encoding escapes is judged escaped: a backslash from the file cannot climb
// out as "..\\" once it is "%5C".
TEST(DownloadPin, JudgesTheUrlAsTheBrowserGetsIt) {
    const std::wstring name = EncodeURLForBrowser(L"https://downloads.example.com/corvellan/VLQ Setup 5.2.msi");
    EXPECT_EQ(name, L"https://downloads.example.com/corvellan/VLQ%20Setup%205.2.msi");
    EXPECT_TRUE(IsUnderDownloadPrefix(name, kPrefix));
    const std::wstring climbing = EncodeURLForBrowser(L"https://downloads.example.com/corvellan/..\\other\\x.msi");
    EXPECT_EQ(climbing, L"https://downloads.example.com/corvellan/..%5Cother%5Cx.msi");
    EXPECT_FALSE(IsUnderDownloadPrefix(climbing, kPrefix));
}

}  // namespace
