// Built on its own (CMakeLists.txt), so that a program with another prefix
// links the same libraries with another copy of this file.
#include "update/downloadprefix.h"

#ifndef TESSALOOM_DOWNLOAD_PREFIX
#error "TESSALOOM_DOWNLOAD_PREFIX must be defined, empty when no prefix is pinned"
#endif

#define TESSALOOM_WIDEN2(text) L##text
#define TESSALOOM_WIDEN(text) TESSALOOM_WIDEN2(text)

const std::wstring& DownloadPrefix() {
    static const std::wstring prefix = TESSALOOM_WIDEN(TESSALOOM_DOWNLOAD_PREFIX);
    return prefix;
}
