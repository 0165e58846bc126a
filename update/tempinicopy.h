// The temporary INI copy of the update-info text, its whole life in this one
// room: its name made (MakeTempFileName), its bytes written, its values read
// back through the INI reader, and the file removed before any verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Writes one byte per UTF-16 code unit of the text (its low byte) to a new
// temporary INI file; `path` is set as soon as the name is chosen, and the
// caller deletes that file whatever the result. False also when a write fails,
// and, before any name is chosen, when the text is empty or more than the INI
// reader can safely hold (platform/initext.h).
bool WriteTempIniFile(const std::wstring& text, std::wstring& path);

enum class TempIniWrite {
    kWritten,
    kEmptyText,           // nothing to write: no name is chosen
    kBeyondReaderLimits,  // more than the INI reader can safely hold: no name is chosen
    kNoName,              // no free temporary name
    kNotOpened,
    kWriteFailed,
};

// WriteTempIniFile, saying why no copy was written.
TempIniWrite WriteTempIniCopy(const std::wstring& text, std::wstring& path);

// The bytes of that file: the low byte of each UTF-16 code unit of the text, so
// a character beyond U+FFFF gives the low bytes of its two surrogates.
std::string TempIniBytes(const std::wstring& text);

// What the update-info file says, as the INI reader reads it from the copy.
struct UpdateInfoValues {
    std::wstring updateFile;  // "SETUP", "Update file"
    std::wstring version;     // "SETUP", "VersionNumber"
    std::wstring minimumOS;   // "SETUP", "MinimumOS"
    int rotationTime = 0;     // "BANNERS_ROTATION", "Time"
    std::vector<std::wstring> banners;  // the non-empty "BANNERS" values, by key name
};

struct TempIniRead {
    TempIniWrite copy;
    UpdateInfoValues values;  // with kWritten
};

// Writes the copy, reads its values and removes it. `defaultRotationTime`
// stands where the reader finds no usable "Time".
TempIniRead ReadThroughTempIniCopy(const std::wstring& text, int defaultRotationTime);
