// Prints, for each file named on the command line, one line: its FileVersion
// text (empty when it has none), or with --block the version block itself in
// hexadecimal (empty when it has none). Output is UTF-8.
#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/init.h>
#include <wx/string.h>

#include "platform/fileversion.h"
#include "utilities/fileversion.h"

namespace {

void PrintBlock(const std::wstring& path) {
    std::vector<unsigned char> block(platform::GetFileVersionInfoSize(path.c_str()));
    if (!block.empty() && platform::GetFileVersionInfo(path.c_str(), static_cast<uint32_t>(block.size()), block.data())) {
        for (unsigned char byte : block) std::printf("%02x", byte);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 2;
    bool blocks = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--block") == 0) {
            blocks = true;
            continue;
        }
        const std::wstring path = wxString(argv[i], *wxConvFileName).ToStdWstring();
        if (blocks) {
            PrintBlock(path);
        } else {
            std::printf("%s\n", wxString(GetFileVersionString(path)).utf8_str().data());
        }
    }
    return 0;
}
