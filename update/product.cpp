/*
 * Defines the product's constants; the installed path brings the leading backslash
 * JoinInstalledExePath relies on.
 */
#include "update/product.h"

const std::string g_productId = "R9-INS-S-Corvellan";
const std::wstring g_downloaderBaseName = L"VLQDownloader";
const std::wstring g_installedExePath = L"\\R9Solutions\\Corvellan\\Tarnwick.exe";
const std::wstring g_setupFileName = L"VLQSetup.msi";
