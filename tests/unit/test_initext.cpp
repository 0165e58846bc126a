// The shape of INI text that may reach the toolkit's INI class: how its lines
// are counted and how deep a line may nest sections.
#include <gtest/gtest.h>

#include <string>

#include "platform/initext.h"

using platform::kIniMaxItems;
using platform::kIniMaxNesting;

namespace {

std::wstring Repeat(const std::wstring& piece, size_t times) {
    std::wstring text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A section named by `levels` names, each below the one before.
std::wstring NestedSection(size_t levels) { return L"[a" + Repeat(L"/a", levels - 1) + L"]\n"; }

struct LimitCase {
    const char* name;
    std::wstring text;
    bool within;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

class IniTextLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(IniTextLimits, RefuseOnlyWhatNoRealFileHolds) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(platform::IsIniTextWithinLimits(c.text.data(), c.text.size()), c.within);
}

const std::wstring kUpdateInfo =
    L"; Corvellan 5.2\r\n[SETUP]\r\nUpdate file=VLQSetup.msi\r\nVersionNumber=5.2\r\nMinimumOS=6,1,0,64\r\n"
    L"[BANNERS_ROTATION]\r\nTime=30\r\n[BANNERS]\r\nb1=http://files.example/banners/one.png\r\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, IniTextLimits,
    ::testing::Values(
        LimitCase{"Empty", L"", true}, LimitCase{"UpdateInfo", kUpdateInfo, true},
        LimitCase{"RegistryStore", L"[Software/R9Solutions/General Information]\nTarnwickWebBrand=ACME\n", true},
        // Nesting: a section, and a key read under a nested name, make a section per level.
        LimitCase{"SectionAtTheDepthLimit", NestedSection(kIniMaxNesting + 1), true},
        LimitCase{"SectionPastTheDepthLimit", NestedSection(kIniMaxNesting + 2), false},
        LimitCase{"SectionNestedFarPastIt", NestedSection(150000), false},
        LimitCase{"KeyPastTheDepthLimit", L"[BANNERS]\n" + Repeat(L"a/", kIniMaxNesting + 1) + L"a=1\n", false},
        LimitCase{"DepthCountsPerLine", Repeat(NestedSection(kIniMaxNesting + 1), 3), true},
        // Every line counts, blank and comment lines too; CR LF ends one line.
        LimitCase{"BlankLinesAtTheLimit", Repeat(L"\n", kIniMaxItems), true},
        LimitCase{"BlankLinesPastTheLimit", Repeat(L"\n", kIniMaxItems + 1), false},
        LimitCase{"CrLfLinesAtTheLimit", Repeat(L"\r\n", kIniMaxItems), true},
        LimitCase{"CrLinesPastTheLimit", Repeat(L"\r", kIniMaxItems + 1), false},
        LimitCase{"LfCrIsTwoLineEnds", Repeat(L";\n\r", kIniMaxItems / 2) + L";", false},
        LimitCase{"CommentLinesPastTheLimit", Repeat(L"; x\n", kIniMaxItems + 1), false},
        // A comment line costs one item, whatever it says and however it is
        // introduced: a real file with many comments beside many keys is read.
        LimitCase{"KeysAndHashCommentsAtTheLimit",
                  Repeat(L"a=b\n", kIniMaxItems / 4) + Repeat(L"# note\n", kIniMaxItems / 2), true},
        LimitCase{"KeysAndSemicolonCommentsAtTheLimit",
                  Repeat(L"a=b\n", kIniMaxItems / 4) + Repeat(L"; note\n", kIniMaxItems / 2), true},
        LimitCase{"IndentedCommentsWithSlashesAtTheLimit",
                  Repeat(L"a=b\n", kIniMaxItems / 4) + Repeat(L" \t# http://h/a/b\n", kIniMaxItems / 2), true},
        LimitCase{"KeysAndCommentsPastTheLimit",
                  Repeat(L"a=b\n", kIniMaxItems / 4) + Repeat(L"# note\n", kIniMaxItems / 2) + L";", false},
        LimitCase{"LastLineWithoutEnd", Repeat(L"\n", kIniMaxItems - 1) + L";", true},
        // A key or section line also makes an entry or a section.
        LimitCase{"KeysAtTheLimit", Repeat(L"a=b\n", kIniMaxItems / 2), true},
        LimitCase{"KeysPastTheLimit", Repeat(L"a=b\n", kIniMaxItems / 2) + L"a=b", false},
        LimitCase{"SectionsPastTheLimit", Repeat(L"[s]\n", kIniMaxItems / 2 + 1), false},
        LimitCase{"NestedSectionsAddUp", Repeat(L"[a/b/c/d]\n", kIniMaxItems / 5 + 1), false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
