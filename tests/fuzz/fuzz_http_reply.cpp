// The update server's reply, read by the update check: its status line, the
// declared body length, and the body decoded from UTF-8.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/strconv.h>

#include "update/updatefetch.h"
#include "utilities/net/httpget.h"
#include "tests/support/fuzz_support.h"

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartToolkit();
    return 0;
}

// Input: a reply as it comes off the wire, its head ending at the first blank line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const size_t headEnd = reply.find("\r\n\r\n");
    const std::string head = reply.substr(0, headEnd == std::string::npos ? reply.size() : headEnd + 2);
    const std::string body = headEnd == std::string::npos ? std::string() : reply.substr(headEnd + 4);

    // The toolkit's client's reading, spelt another way: the tokens between
    // spaces, the second one's first digit.
    const std::string statusLine = head.substr(0, head.find("\r\n"));
    std::vector<std::string> tokens(1);
    for (const char c : statusLine) {
        if (c != ' ')
            tokens.back() += c;
        else if (!tokens.back().empty())
            tokens.emplace_back();
    }
    if (tokens.back().empty()) tokens.pop_back();
    const bool success = statusLine.find("HTTP/") != std::string::npos && tokens.size() >= 2 &&
                         tokens[1][0] >= '1' && tokens[1][0] <= '3';
    Check(IsHttpSuccessStatus(statusLine) == success);

    const std::optional<long long> length = ParseHttpContentLength(head);
    Check(!length || *length >= 0);
    Check(!length || Lowered(head).find("\r\ncontent-length:") != std::string::npos);

    // A body is taken only when it is UTF-8 through and through: the text then
    // encodes back to the very same bytes.
    const std::optional<std::wstring> text = DecodeUpdateInfoBody(body);
    Check(body.size() <= kUpdateInfoMaxBytes || !text);
    if (text && !text->empty()) {
        const wxCharBuffer encoded = wxConvUTF8.cWC2MB(text->c_str(), text->size(), nullptr);
        Check(encoded.data() != nullptr && std::string(encoded.data(), encoded.length()) == body);
    }

    // Broken off, the same bytes lose at most the character the cut split:
    // the text encodes back to the body less at most its last three bytes.
    const std::optional<std::wstring> cut = DecodeUpdateInfoBody(body, HttpBodyEnd::kBrokeOff);
    Check(!text || cut == text);
    if (cut && !cut->empty()) {
        const wxCharBuffer encoded = wxConvUTF8.cWC2MB(cut->c_str(), cut->size(), nullptr);
        Check(encoded.data() != nullptr && encoded.length() + 3 >= body.size() &&
              body.compare(0, encoded.length(), encoded.data(), encoded.length()) == 0);
    }
    return 0;
}
