// The product constants: what the program asks the web service for, where it
// finds the installed product, the setup it names to the user, and the name a
// reseller's brand stands in front of.
#pragma once

#include <string>

extern const std::string g_productId;            // "R9-INS-S-Corvellan"
extern const std::wstring g_downloaderBaseName;  // "VLQDownloader"
extern const std::wstring g_installedExePath;    // "\R9Solutions\Corvellan\Tarnwick.exe"
extern const std::wstring g_setupFileName;       // "VLQSetup.msi"
