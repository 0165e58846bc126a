/*
 * Reads a reply's head from a socket and finds the body length it declares, in two independent
 * ways. The line-wise pair takes no byte beyond the blank line, so the body is still in the socket
 * when the header is done. ReadHttpHead takes bytes in blocks that may run into the body, so it
 * hands that surplus back beside the head. Each length function works on the finished head text
 * alone and touches no socket.
 */
#include "utilities/net/replyhead.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <wx/socket.h>

#include "base/encoding.h"
#include "utilities/net/wire.h"

namespace {

// Largest piece of a web-service header line taken in one pass.
const int kLineChunk = 4096;

const char kZQWSLengthField[] = "Content-Length:";
const int kZQWSLengthFieldSize = sizeof kZQWSLengthField - 1;

const char kHttpHeadEnd[] = "\r\n\r\n";

}  // namespace

// The web-service exchange.

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line, int byteSeconds, int maxBytes) {
    line.clear();
    // Every byte has its own budget, so the clock restarts whenever bytes arrive.
    std::time_t start = std::time(nullptr);
    for (;;) {
        const int room = std::min(maxBytes - line.GetLength(), kLineChunk);
        // Tested before each take, so a line whose LF is byte number maxBytes still succeeds,
        // while one that has filled the cap without an LF fails here.
        if (room <= 0) return false;
        if (byteSeconds > 0 && std::time(nullptr) - start > byteSeconds) return false;
        const size_t old = line.size();
        line.resize(old + static_cast<size_t>(room));
        // The buffer is grown by the room first and cut back to what came. Stopping at the LF
        // leaves the next line, or the body, pending in the socket.
        const int taken = TakePending(s, &line[old], room, true);
        line.resize(old + static_cast<size_t>(taken));
        if (taken == 0) {
            WaitForByte(s);
            continue;
        }
        if (line.back() == '\n') return true;
        start = std::time(nullptr);
    }
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header, int byteSeconds, int maxBytes) {
    CStdStr<char> line;
    for (;;) {
        // What the header already holds counts against the cap, so each line gets only the
        // remainder: with a cap of 100 and 60 bytes read, 40.
        if (!socket_read_line(s, line, byteSeconds, maxBytes - header.GetLength())) return false;
        header += line;
        if (line == "\r\n") return true;
    }
}

std::optional<int> ZQWSContentLength(const std::string& header) {
    const CStdStr<char> text(header);
    const int position = text.Find(kZQWSLengthField);
    // The status line comes first, so a field at position 0 is no proper reply.
    if (position <= 0 || position + kZQWSLengthFieldSize >= text.GetLength()) return std::nullopt;
    // As atoi reads it: up to the first zero byte at the most.
    const char* value = header.c_str() + position + kZQWSLengthFieldSize;
    const long long length = base::ReadSignedDecimal(value, value + std::strlen(value));
    if (length <= 0 || length > kZQWSMaxContentLength) return std::nullopt;
    return static_cast<int>(length);
}

// The update-info GET.

std::optional<HttpHead> ReadHttpHead(wxSocketClient& socket) {
    std::string received;
    size_t end;
    size_t searched = 0;  // where the blank line could begin at the earliest
    while ((end = received.find(kHttpHeadEnd, searched)) == std::string::npos) {
        if (received.size() >= kHttpMaxHeadBytes) return std::nullopt;
        // The last three bytes are searched again because the blank line may be split between
        // reads: with 10 bytes ending in CR LF CR, the search resumes at 7 and matches once the LF
        // arrives.
        searched = received.size() < 3 ? 0 : received.size() - 3;
        if (!ReadSome(socket, received, kHttpMaxHeadBytes - received.size())) return std::nullopt;
    }
    return HttpHead{received.substr(0, end + 2), received.substr(end + 4)};
}

std::optional<long long> ParseHttpContentLength(const std::string& head) {
    static const std::string name = "content-length:";
    // Starting at the first CR LF skips the status line. Each later search begins at the current
    // line's start and so finds its end.
    for (size_t start = head.find("\r\n"); start != std::string::npos; start = head.find("\r\n", start)) {
        start += 2;
        const size_t end = std::min(head.find("\r\n", start), head.size());
        std::string line = head.substr(start, end - start);
        if (line.size() < name.size()) continue;
        std::string lowered = line.substr(0, name.size());
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), base::AsciiLower<char>);
        if (lowered != name) continue;
        const size_t first = line.find_first_not_of(" \t", name.size());
        const size_t last = line.find_last_not_of(" \t");
        if (first == std::string::npos) return std::nullopt;
        const char* digits = line.data() + first;
        const char* const digitsEnd = line.data() + last + 1;
        const long long value = base::ReadDecimalDigits(digits, digitsEnd);
        // Anything left between the digits and the trimmed end rejects the field, and no later
        // Content-Length line is tried.
        if (digits != digitsEnd) return std::nullopt;
        return value;
    }
    return std::nullopt;
}
