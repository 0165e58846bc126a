// Warnings about an update-info file: the lines the program reads otherwise
// than a person reads them (a section or key name that is near but not the
// one it reads, a value it reads as another number, a setup name the browser
// gets changed) and how near the file comes to the program's caps. Each says
// what customers get from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/report.h"
#include "update/updateinfo.h"

// `text` is the file as the program decoded it, `bytes` its size as it came;
// `reading` is what the program's parse made of it, where it ran.
std::vector<CheckWarning> UpdateInfoWarnings(const std::wstring& text, size_t bytes, const UpdateInfoReading* reading);

// A warning for a `value` within a tenth of its `cap`, not past it: `what` has
// `value` (a sentence's start, "The file has"), and a little more gets
// customers `past` ("told of a connection problem").
std::optional<CheckWarning> NearCapWarning(const std::string& code, std::optional<size_t> line, size_t value,
                                           size_t cap, const std::wstring& what, const std::wstring& past);
