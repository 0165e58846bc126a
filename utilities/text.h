// The conversions between bytes and wide text that the program's own code
// calls: strict UTF-8 (read by base/encoding.h's one UTF-8 reader), and
// through the toolkit or the system the INI reader's detection, the C
// library's and the ANSI code page. Text is wide (std::wstring) inside the
// program, bytes (std::string) only on the wire and in files, and a wxString
// only at a toolkit call, where it turns into wide text and back without loss.
// Underneath, base/encoding.h spells UTF-8 and UTF-16 by hand for these, for
// the few that need no toolkit (a version resource's UTF-16 texts, URL
// escapes) and for the platform layer, which may not include this header (file
// names, the POSIX registry store). The temporary INI copy's bytes are the
// update-info file's own (TempIniBytes, update/tempinicopy.h).
#pragma once

#include <optional>
#include <string>

// Strict UTF-8 (the update-info body): nothing when the bytes are not UTF-8.
std::optional<std::wstring> WideFromUtf8(const std::string& bytes);
// The same for bytes that broke off part way: a last character that the cut
// split is left out, and any other sequence outside UTF-8 still gives nothing.
std::optional<std::wstring> WideFromUtf8BrokenOff(const std::string& bytes);

// The bytes as the toolkit's INI class reads a file: after a byte-order mark in
// its encoding, else as UTF-8, else as ISO 8859-1.
std::wstring WideFromDetected(const std::string& bytes);

// Narrow text in the C library's code page, up to its first zero byte: the
// program keeps the C locale, so text beyond ASCII gives the empty result.
// For names that go to the toolkit's resolver, and a parsed URL's escaped parts.
std::wstring WideFromLibc(const std::string& text);
std::string LibcFromWide(const std::wstring& text);

// Narrow text in the system's ANSI code page (the web service's reply).
std::wstring WideFromAnsi(const std::string& text);
