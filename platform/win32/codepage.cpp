#include "platform/win32/windows_api.h"

#include <climits>

#include "platform/codepage.h"

namespace platform {

std::wstring WidenAnsi(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
    const int length = static_cast<int>(text.size());
    // As the toolkit's conversion with the system's code page does it: a
    // sequence that is invalid in that code page (a lead byte without its
    // trail byte, say) fails the whole text rather than turning into
    // replacement characters.
    const int units = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units) != units)
        return std::wstring();
    return wide;
}

}  // namespace platform
