#include "update/installedversion.h"

// Being built.
std::wstring GetInstalledVersion() { return L"0"; }
