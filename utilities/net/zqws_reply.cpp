#include <cstring>

#include "utilities/decimal.h"
#include "utilities/net/zqws.h"

namespace {

const char kLengthField[] = "Content-Length:";
const int kLengthFieldSize = sizeof kLengthField - 1;

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atoi's reading: white space, one sign, decimal digits up to the first other character.
long long ReadDecimal(const char* text) {
    while (IsCSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    const long long value = ReadDecimalDigits(text, text + std::strlen(text));
    return negative ? -value : value;
}

}  // namespace

int ZQWSContentLength(const std::string& header) {
    const CStdStr<char> text(header);
    const int position = text.Find(kLengthField);
    // The status line comes first, so a field at position 0 is no proper reply.
    if (position <= 0 || position + kLengthFieldSize >= text.GetLength()) return 0;
    const long long length = ReadDecimal(header.c_str() + position + kLengthFieldSize);
    if (length <= 0 || length > kZQWSMaxContentLength) return 0;
    return static_cast<int>(length);
}
