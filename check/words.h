// How the check writes what it saw into its sentences.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// The text between double quotes.
std::wstring Quoted(const std::wstring& text);

// Bytes from the wire or a name the toolkit gave, one character each, so that
// none is lost in the telling.
std::wstring BytesAsText(const std::string& bytes);

// "0.012 s"
std::wstring Seconds(std::chrono::milliseconds duration);

// "12 bytes"
std::wstring Count(size_t count, const wchar_t* what);
