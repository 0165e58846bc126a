// How the program reads a version and a minimum operating system, set beside
// how a person reads the same text: where the two part, customers get
// something the person writing the file did not mean.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/report.h"
#include "utilities/osversion.h"

// A number as the program's reading gives it, the shortest text that reads back the same.
std::wstring VersionNumberText(double value);

// The version text as the program compares it ("5.1"), with how it was written
// when that differs ("\"5.10\" reads as 5.1").
std::wstring DescribeVersion(const std::wstring& text);

// Which side of the comparison a version text stands on.
enum class VersionRole {
    kOffered,    // "VersionNumber" of the update-info file; codes "version-..."
    kInstalled,  // the installed product's; codes "installed-version-..."
};

// Warnings for a version text whose decimal reading differs from the dotted
// one a person sees.
std::vector<CheckWarning> VersionWarnings(const std::wstring& text, VersionRole role, std::optional<size_t> line);

// "6.1 service pack 1, 64-bit" for a minimum; for a system, its version as reported.
std::wstring DescribeMinimum(const OSMinimum& minimum);
std::wstring DescribeSystem(const SystemVersion& system);

// Warnings for a "MinimumOS" text the program reads otherwise than a person:
// fields that are no numbers, a point where a comma was meant, numbers past
// 16 bits, a word size no system has, fields past the fourth.
std::vector<CheckWarning> MinimumOSWarnings(const std::wstring& text, std::optional<size_t> line);
