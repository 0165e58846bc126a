// The version of the product the user already has.
#pragma once

#include <string>

// Major and minor number of the installed product's FileVersion ("5.1"), "0"
// when the product is not installed, or the empty text when its executable
// carries no version text.
std::wstring GetInstalledVersion();
