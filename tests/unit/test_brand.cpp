// The brand a downloader carries, from the name it was started under.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

#include "app/brand.h"

namespace {

struct BrandCase {
    const wchar_t* appName;
    const wchar_t* brand;
    bool found;
};

void PrintTo(const BrandCase& c, std::ostream* os) {
    *os << std::string(c.appName, c.appName + std::wcslen(c.appName));
}

class BrandFromAppNameTest : public ::testing::TestWithParam<BrandCase> {};

TEST_P(BrandFromAppNameTest, TakesTheUpperCasedTextBeforeTheFirstBaseName) {
    const BrandCase& c = GetParam();
    const std::optional<std::wstring> brand = BrandFromAppName(c.appName);
    EXPECT_EQ(brand.value_or(L""), c.brand);
    EXPECT_EQ(brand.has_value(), c.found);
}

const BrandCase kBrandCases[] = {
    {L"ACMEVLQDownloader", L"ACME", true},
    {L"acmevlqdownloader", L"ACME", true},
    {L"AcmeVlqDownloader", L"ACME", true},
    {L"ACMEVLQDownloader (2)", L"ACME", true},
    {L"XVLQDownloaderYVLQDownloader", L"X", true},
    {L"VLQDownloader", L"", false},
    {L"VLQDownloaderACME", L"", false},
    {L"Setup", L"", false},
    {L"", L"", false},
    // Only what precedes the last dot is the file name.
    {L"A.VLQDownloader", L"", false},
    {L"ACMEVLQDownloader.exe", L"ACME", true},
    // A name that still carries a folder keeps its last part only.
    {L"/opt/x/BetaVLQDownloader", L"BETA", true},
    {L"C:\\Tools\\Gamma VLQDownloader", L"GAMMA ", true},
    // The base name must occur whole.
    {L"ACMEVLQDownload", L"", false},
    {L"ACMEVLQ Downloader", L"", false},
};

// Test names spell the program name with its letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<BrandCase>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const wchar_t* p = info.param.appName; *p; ++p)
        if ((*p >= L'a' && *p <= L'z') || (*p >= L'A' && *p <= L'Z') || (*p >= L'0' && *p <= L'9'))
            name += static_cast<char>(*p);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Names, BrandFromAppNameTest, ::testing::ValuesIn(kBrandCases), CaseName);

}  // namespace
