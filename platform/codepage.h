// Stand-in for widening narrow text with the system's ANSI code page
// (MultiByteToWideChar with CP_ACP).
#pragma once

#include <string>

namespace platform {

// Windows uses its ANSI code page, and a text holding a sequence that code
// page cannot read (possible in a double-byte or UTF-8 code page) widens to
// the empty text. The POSIX stand-in is Windows-1252, every byte one
// character: the five bytes that code page leaves unassigned become the
// control characters of the same value, as Windows maps them.
std::wstring WidenAnsi(const std::string& text);

}  // namespace platform
