#include "utilities/text.h"

#include <cstddef>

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

// Whether the `count` bytes at `p` (a lead byte and continuation bytes) can
// begin a character: a lead that starts one, and a second byte in the range
// that lead allows (the ranges HasSequenceOutsideUtf8 refuses are left out).
bool BeginsUtf8Character(const unsigned char* p, size_t count) {
    const unsigned lead = p[0];
    if (lead < 0xC2 || lead > 0xF4) return false;
    if (count < 2) return true;
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high;
}

// How many bytes at the end begin a character that the end cuts short: 0 when
// the last character is whole, or when the last bytes could begin none.
size_t CutCharacterLength(const std::string& bytes) {
    const size_t size = bytes.size();
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto* start = reinterpret_cast<const unsigned char*>(bytes.data() + size - back);
        if ((*start & 0xC0) == 0x80) continue;
        const size_t length = *start >= 0xF0 ? 4 : *start >= 0xE0 ? 3 : *start >= 0xC0 ? 2 : 1;
        return length > back && BeginsUtf8Character(start, back) ? back : 0;
    }
    return 0;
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

std::optional<std::wstring> WideFromUtf8BrokenOff(const std::string& bytes) {
    return WideFromUtf8(bytes.substr(0, bytes.size() - CutCharacterLength(bytes)));
}

std::wstring WideFromDetected(const std::string& bytes) {
    return wxString(bytes.data(), wxConvAuto(), bytes.size()).ToStdWstring();
}

std::wstring WideFromLibc(const std::string& text) { return wxString(text.c_str(), wxConvLibc).ToStdWstring(); }

std::string LibcFromWide(const std::wstring& text) { return wxString(text).ToStdString(); }

std::wstring WideFromAnsi(const std::string& text) { return platform::WidenAnsi(text); }
