#include "utilities/text.h"

#include <wx/convauto.h>
#include <wx/strconv.h>
#include <wx/string.h>

#include "platform/codepage.h"

namespace {

// The toolkit's converter lets three kinds of byte sequence through that are
// not UTF-8: overlong three- and four-byte forms (E0 80..9F, F0 80..8F; "E0 80
// 80" is a hidden NUL), encoded surrogates (ED A0..BF) and code points above
// U+10FFFF (F4 90.., F5..). The last have no UTF-16 form either, which the
// temporary INI copy of the text is made from.
bool HasSequenceOutsideUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (lead >= 0xF5 || (lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90) ||
            (lead == 0xED && next >= 0xA0) || (lead == 0xF4 && next >= 0x90))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> WideFromUtf8(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    if (HasSequenceOutsideUtf8(bytes)) return std::nullopt;
    size_t length = 0;
    const wxWCharBuffer wide = wxConvUTF8.cMB2WC(bytes.data(), bytes.size(), &length);
    if (!wide.data()) return std::nullopt;
    return std::wstring(wide.data(), length);
}

std::wstring WideFromDetected(const std::string& bytes) {
    return wxString(bytes.data(), wxConvAuto(), bytes.size()).ToStdWstring();
}

std::wstring WideFromLibc(const std::string& text) { return wxString(text.c_str(), wxConvLibc).ToStdWstring(); }

std::string LibcFromWide(const std::wstring& text) { return wxString(text).ToStdString(); }

std::wstring WideFromAnsi(const std::string& text) { return platform::WidenAnsi(text); }
