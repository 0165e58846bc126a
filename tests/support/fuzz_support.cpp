/*
 * Support calls for the fuzz targets, with the toolkit and the temporary folder held in
 * function-local statics, so each is set up on its first use and kept for the process. A failed
 * Check aborts, which a fuzzer records as a crash.
 */
#include "tests/support/fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include <wx/init.h>

void Check(bool condition) {
    if (!condition) std::abort();
}

void StartToolkit() {
    static wxInitializer toolkit;
    Check(toolkit.IsOk());
}

const std::string& UsePrivateTempFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tessaloom-fuzz-XXXXXX";
        Check(::mkdtemp(pattern) != nullptr);
        ::setenv("TMPDIR", pattern, 1);
        std::atexit([] { ::rmdir(UsePrivateTempFolder().c_str()); });
        return std::string(pattern);
    }();
    return folder;
}

bool FolderIsEmpty(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as not empty.
    if (dir == nullptr) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") empty = false;
    }
    ::closedir(dir);
    return empty;
}

std::wstring FuzzText(const unsigned char* data, size_t size, bool pairs) {
    std::wstring text;
    if (pairs) {
        // Low byte first: 0x41 0x04 gives U+0441. An odd last byte is dropped.
        for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(data[i]);
    }
    return text;
}
