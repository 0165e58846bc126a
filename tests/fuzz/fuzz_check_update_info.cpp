// Feeds arbitrary update-info text to the check program's reading of it: the
// program's own parse, then the warnings, which read the lines again as the
// INI reader reads them, and the version and minimum readings.
#include <wx/debug.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check/inilines.h"
#include "check/warnings.h"
#include "tests/support/fuzz_support.h"
#include "update/tempinicopy.h"
#include "update/updateinfo.h"
#include "utilities/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartToolkit();
    wxSetAssertHandler(nullptr);
    UsePrivateTempFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks how the rest becomes text (FuzzText).
    const std::wstring text = FuzzText(data + 1, size - 1, data[0] & 1);
    const UpdateInfoReading reading = ReadUpdateInfo(text, L"http://dl.tessaloom.example/dl/update.ini");
    // A line end the copy makes may be named one past the last line of either reading.
    const size_t lines =
        std::max(ReadIniLines(WideFromDetected(TempIniBytes(text))).size(), SplitIniLines(text).size());
    Check(FolderIsEmpty(UsePrivateTempFolder()));
    for (const CheckWarning& warning : UpdateInfoWarnings(text, size - 1, &reading)) {
        Check(!warning.code.empty() && !warning.text.empty());
        Check(!warning.line || (*warning.line >= 1 && *warning.line <= lines + 1));
    }
    return 0;
}
