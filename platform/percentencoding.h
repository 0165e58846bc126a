// Percent-encoding: a character as the %XX escapes of its UTF-8 bytes, with
// upper-case hexadecimal digits. Both the POSIX registry store's names and the
// URL that goes to the browser are written this way.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Appends the escapes of `codePoint` (up to U+10FFFF; a surrogate is encoded
// as the three bytes it would take, for callers that keep such units).
void AppendPercentEncoded(std::wstring& out, uint32_t codePoint);

}  // namespace platform
