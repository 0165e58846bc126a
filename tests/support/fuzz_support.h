// What the fuzz targets share.
#pragma once

#include <cstddef>
#include <string>

// Ends the run with a finding when the code under test breaks a promise.
void Check(bool condition);

// Starts the toolkit's base library, once per process (its conversions need it).
void StartToolkit();

// Points TMPDIR at a new folder of the process's own, removed at its exit
// (when left empty), and gives its path.
const std::string& UsePrivateTempFolder();

// Whether the folder holds nothing.
bool FolderIsEmpty(const std::string& folder);

// Text from fuzzer bytes: one character per byte (Latin-1, the shape INI files
// have), or with `pairs` one per little-endian byte pair, so that characters
// above U+00FF and lone surrogates occur too.
std::wstring FuzzText(const unsigned char* data, size_t size, bool pairs);
