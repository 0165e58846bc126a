/*
 * Builds the small pieces of wide text that the report's facts and warnings are put together from.
 */
#include "check/words.h"

#include <cwchar>

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring BytesAsText(const std::string& bytes) {
    std::wstring wide;
    // Without the step through unsigned char, byte E9 could widen as a negative number.
    for (const char c : bytes) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

std::wstring Seconds(std::chrono::milliseconds duration) {
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%.3f s", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

std::wstring Count(size_t count, const wchar_t* what) { return std::to_wstring(count) + L" " + what; }
