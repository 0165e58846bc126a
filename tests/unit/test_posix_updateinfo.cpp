// The update-info parse where the POSIX stand-ins make its temporary copy: a
// folder that takes no file, and a copy whose writing fails part way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "update/tempinicopy.h"
#include "update/updateinfo.h"

namespace {

const wchar_t* const kInfoUrl = L"http://dl.tessaloom.example/dl/info/update.ini";
const std::wstring kMinimal = L"[SETUP]\nUpdate file=VLQSetup.msi\nVersionNumber=5.2\n";

TEST(TempIniOnPosix, NoUsableFolderFailsTheParse) {
    rig::TempFolder dir{"TMPDIR"};
    const rig::EnvironmentOverride unwritable("TMPDIR", std::string("/proc"));
    std::wstring path;
    EXPECT_FALSE(WriteTempIniFile(kMinimal, path));
    EXPECT_EQ(path, L"");

    std::wstring version = L"stale", url;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = true;
    EXPECT_FALSE(ParseUpdateInfo(kMinimal, kInfoUrl, version, url, rotationTime, banners, osTooOld));
    EXPECT_FALSE(osTooOld);
    EXPECT_EQ(rotationTime, 60);
    EXPECT_EQ(version, L"stale");
}

// Caps the size of files this process may write, so that writing the copy fails
// part way; the signal the kernel would send instead of the error is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

struct FailingWriteCase {
    const char* name;
    size_t paddingBytes;  // a large copy fails inside Write, a small one when it is handed over
};

std::ostream& operator<<(std::ostream& os, const FailingWriteCase& c) { return os << c.name; }

class FailingWrite : public ::testing::TestWithParam<FailingWriteCase> {
protected:
    rig::TempFolder dir{"TMPDIR"};
};

TEST_P(FailingWrite, FailsTheParseAndRemovesThePartialCopy) {
    const std::wstring text = kMinimal + L"[PAD]\nx=" + std::wstring(GetParam().paddingBytes, L'p') + L"\n";
    std::wstring version = L"stale", url;
    int rotationTime = 0;
    std::vector<std::wstring> banners;
    bool osTooOld = true;
    bool ok = true;
    {
        // The whole SETUP section fits, so only a write error that is noticed
        // can fail the parse.
        FileSizeLimit limit(TempIniBytes(kMinimal).size());
        ok = ParseUpdateInfo(text, kInfoUrl, version, url, rotationTime, banners, osTooOld);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(osTooOld);
    EXPECT_EQ(rotationTime, 60);
    EXPECT_EQ(version, L"stale");
    EXPECT_TRUE(dir.Entries().empty()) << "temporary file left behind";

    // The same text parses once the file may grow.
    EXPECT_TRUE(ParseUpdateInfo(text, kInfoUrl, version, url, rotationTime, banners, osTooOld));
    EXPECT_EQ(version, L"5.2");
    EXPECT_TRUE(dir.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FailingWrite,
                         ::testing::Values(FailingWriteCase{"Small", 10}, FailingWriteCase{"Large", 200000}),
                         [](const ::testing::TestParamInfo<FailingWriteCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
