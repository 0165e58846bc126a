// Reading a version text as a decimal number, independent of the process locale.
#pragma once

#include <string>

// The number at the start of the text, read as the C run-time's wcstod reads it
// in the classic "C" locale: leading white space skipped, an optional sign, a
// decimal number with '.' and an optional exponent (or a hexadecimal number,
// "inf", "infinity", "nan"), up to the first character that cannot continue it.
// A text that does not begin with a number gives 0; a number too large for a
// double gives infinity, one too small gives 0.
double ReadVersionNumber(const std::wstring& text);
