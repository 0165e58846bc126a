// The product constants.
#pragma once

#include <string>

extern const std::string g_productId;            // "R9-INS-S-Corvellan"
extern const std::wstring g_downloaderBaseName;  // "VLQDownloader"
extern const std::wstring g_installedExePath;    // "\R9Solutions\Corvellan\Tarnwick.exe"
extern const std::wstring g_setupFileName;       // "VLQSetup.msi"
