#include <ctime>
#include <vector>

#include <wx/socket.h>

#include "utilities/net/wire.h"
#include "utilities/net/zqws.h"

bool socket_connect(wxSocketClient& s, const char* host, int port) {
    return ConnectSocket(s, host ? host : "", static_cast<unsigned short>(port)) == ConnectOutcome::kConnected;
}

// One write: what the system does not take at once stays unsent, and the
// exchange fails rather than wait up to the socket's time-out once more.
bool socket_write(wxSocketClient& s, const char* data, int length) {
    if (length < 0) return false;
    s.Write(data, static_cast<wxUint32>(length));
    return s.LastCount() == static_cast<wxUint32>(length);
}

bool socket_read(wxSocketClient& s, char* buffer, int count, int seconds) {
    const std::time_t start = std::time(nullptr);
    int stored = 0;
    while (stored < count) {
        // One-second clock, read once per pass: a byte that arrives while the clock
        // still shows `seconds` elapsed is taken.
        if (seconds > 0 && std::time(nullptr) - start > seconds) return false;
        const int taken = TakePending(s, buffer + stored, count - stored, false);
        if (taken == 0) WaitForByte(s);
        stored += taken;
    }
    return true;
}

bool socket_read_line(wxSocketClient& s, CStdStr<char>& line) {
    return socket_read_line(s, line, ZQWSBudgets().headerByteSeconds, kZQWSMaxHeaderBytes);
}

bool socket_read_header(wxSocketClient& s, CStdStr<char>& header) {
    return socket_read_header(s, header, ZQWSBudgets().headerByteSeconds, kZQWSMaxHeaderBytes);
}

std::optional<std::string> ZQWSExchange(const std::string& host, int port, const std::string& request,
                                        const ZQWSBudgets& budgets) {
    wxSocketClient s(wxSOCKET_NONE);
    if (!socket_connect(s, host.c_str(), port)) return std::nullopt;
    SocketCloser closer(s);

    if (!socket_write(s, request.data(), static_cast<int>(request.size()))) return std::nullopt;
    CStdStr<char> header;
    if (!socket_read_header(s, header, budgets.headerByteSeconds, kZQWSMaxHeaderBytes)) return std::nullopt;
    const std::optional<int> length = ZQWSContentLength(header);
    if (!length) return std::nullopt;

    std::vector<char> buffer(static_cast<size_t>(*length) + 1, '\0');
    if (!socket_read(s, buffer.data(), *length, budgets.bodySeconds)) return std::nullopt;
    return std::string(buffer.data());
}
