// Warnings about an update-info file: the lines the program reads otherwise
// than a person reads them (a section or key name that is near but not the
// one it reads, a value it reads as another number, a setup name the browser
// gets changed) and how near the file comes to the program's caps. Each says
// what customers get from it.
#pragma once

#include <cstddef>
#include <vector>

#include "check/report.h"
#include "update/updateinfo.h"

// `text` is the file as the program decoded it, `bytes` its size as it came;
// `reading` is what the program's parse made of it, where it ran.
std::vector<CheckWarning> UpdateInfoWarnings(const std::wstring& text, size_t bytes,
                                             const UpdateInfoReading* reading);
