#include "utilities/text.h"

#include <wx/convauto.h>
#include <wx/strconv.h>
#include <wx/string.h>

#include "base/encoding.h"
#include "platform/codepage.h"

// Text from outside is strict UTF-8, read by base's one reader (the toolkit's
// converter lets overlong forms, encoded surrogates and values past Unicode
// through). An encoded surrogate is refused: UTF-8 has none, and it would have
// no UTF-16 form in the temporary INI copy, which is made of UTF-16 units.
std::optional<std::wstring> WideFromUtf8(const std::string& bytes) {
    return base::WideFromUtf8Bytes(bytes, base::Utf8Surrogates::kRefused);
}

std::optional<std::wstring> WideFromUtf8BrokenOff(const std::string& bytes) {
    return base::WideFromUtf8Bytes(bytes, base::Utf8Surrogates::kRefused, base::Utf8End::kMayBeCut);
}

std::wstring WideFromDetected(const std::string& bytes) {
    return wxString(bytes.data(), wxConvAuto(), bytes.size()).ToStdWstring();
}

std::wstring WideFromLibc(const std::string& text) { return wxString(text.c_str(), wxConvLibc).ToStdWstring(); }

std::string LibcFromWide(const std::wstring& text) { return wxString(text).ToStdString(); }

std::wstring WideFromAnsi(const std::string& text) { return platform::WidenAnsi(text); }
