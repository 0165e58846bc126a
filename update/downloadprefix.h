// The maker's download prefix: the one place its setups are published, named
// when the program is built (TESSALOOM_DOWNLOAD_PREFIX); empty when the maker
// names none. A setup URL outside it never reaches the browser
// (IsUnderDownloadPrefix in utilities/url.h).
#pragma once

#include <string>

const std::wstring& DownloadPrefix();
