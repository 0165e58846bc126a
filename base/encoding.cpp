/*
 * Converts text between wide strings, UTF-16 units and UTF-8 bytes. Where wchar_t is as wide as
 * char16_t, wide text is handled as UTF-16 units; elsewhere one wide character holds a whole code
 * point. WideFromUtf8Bytes drives ReadUtf8 across a buffer and turns to IsCutCharacter only when a
 * read fails and the caller allows a cut end. AppendPercentEncoded builds on AppendUtf8, so both
 * spell a character in the same bytes.
 */
#include "base/encoding.h"

namespace base {

std::u16string Utf16FromWide(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t c : text) {
        if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            // One character may need two units: U+1F600 leaves 0xF600 after subtracting 0x10000,
            // which gives D83D and DE00.
            const Utf16Units spelt = ToUtf16Units(static_cast<char32_t>(c));
            units.append(spelt.unit, spelt.count);
        }
    }
    return units;
}

std::wstring WideFromUtf16(const char16_t* units, size_t size) {
    std::wstring text;
    text.reserve(size);
    // The loop header has no increment because ReadUtf16 advances i itself, by two units for a
    // surrogate pair and by one otherwise.
    for (size_t i = 0; i < size;) {
        if constexpr (sizeof(wchar_t) == sizeof(char16_t))
            text.push_back(static_cast<wchar_t>(units[i++]));
        else
            text.push_back(static_cast<wchar_t>(ReadUtf16(units, size, i)));
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > kMaxCodePoint) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC shows the split: its top four bits give E2, the middle six 82 and the last six
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<char32_t> ReadUtf8(const unsigned char*& p, const unsigned char* end, Utf8Surrogates surrogates) {
    if (p >= end) return std::nullopt;
    const unsigned lead = *p++;
    int extra;
    char32_t c;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (int k = 0; k < extra; ++k) {
        // A byte that is not a continuation is left unread, and the bounds test comes first so
        // that end is never dereferenced.
        if (p >= end || (*p & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (*p++ & 0x3F);
    }
    // Indexed by the number of continuation bytes, to refuse forms longer than needed: C0 80
    // decodes to 0, below the 0x80 that a two-byte form must reach. Entry 0 is a placeholder,
    // since single bytes have already returned.
    static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > kMaxCodePoint) return std::nullopt;
    if (surrogates == Utf8Surrogates::kRefused && IsSurrogate(c)) return std::nullopt;
    return c;
}

namespace {

// Whether the bytes from `p` to `end` are the start of a character that the
// end cut short: a lead byte and fewer continuation bytes than it announces,
// which ReadUtf8 reads as one character once the rest is filled in. Only the
// lead and the byte after it limit the value's range (the shortest form,
// Unicode's end, the surrogates), and the ranges they allow each hold 80 or
// BF, so filling with either decides it.
bool IsCutCharacter(const unsigned char* p, const unsigned char* end, Utf8Surrogates surrogates) {
    const size_t have = static_cast<size_t>(end - p);
    const size_t length = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
    // All the announced bytes are present, so the read failed for another reason than the cut. A
    // stray continuation byte counts as length 1 and also ends here.
    if (have >= length) return false;
    // Both fillers are needed: a lone E0 filled with 80 is an overlong form and refused, but
    // filled with BF it reads as U+0FFF, so it counts as cut.
    for (const unsigned char filler : {0x80, 0xBF}) {
        unsigned char whole[4] = {filler, filler, filler, filler};
        for (size_t k = 0; k < have; ++k) whole[k] = p[k];
        const unsigned char* read = whole;
        if (ReadUtf8(read, whole + length, surrogates) && read == whole + length) return true;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> WideFromUtf8Bytes(const std::string& bytes, Utf8Surrogates surrogates, Utf8End ending) {
    std::wstring text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Kept because a failed ReadUtf8 may already have moved p past the lead byte that
        // IsCutCharacter must see.
        const unsigned char* const start = p;
        const std::optional<char32_t> c = ReadUtf8(p, end, surrogates);
        if (!c) {
            if (ending == Utf8End::kMayBeCut && IsCutCharacter(start, end, surrogates)) break;
            return std::nullopt;
        }
        if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
            const Utf16Units spelt = ToUtf16Units(*c);
            for (size_t k = 0; k < spelt.count; ++k) text += static_cast<wchar_t>(spelt.unit[k]);
        } else {
            text += static_cast<wchar_t>(*c);
        }
    }
    return text;
}

// U+00E9 becomes the bytes C3 A9 and so the text %C3%A9.
void AppendPercentEncoded(std::wstring& out, char32_t c) {
    std::string bytes;
    AppendUtf8(bytes, c);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out += L'%';
        out += static_cast<wchar_t>(UpperHexDigit(value >> 4));
        out += static_cast<wchar_t>(UpperHexDigit(value));
    }
}

}  // namespace base
