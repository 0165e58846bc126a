#include "utilities/net/wire.h"

#include <wx/sckaddr.h>
#include <wx/strconv.h>

ConnectResult ConnectSocket(wxSocketClient& socket, const std::string& host, unsigned short port) {
    wxIPV4address address;
    // The toolkit asserts on an empty name; it cannot resolve either way.
    if (host.empty() || !address.Hostname(wxString(host.c_str(), wxConvLibc))) return ConnectResult::kHostNotFound;
    address.Service(port);
    return socket.Connect(address, true) ? ConnectResult::kConnected : ConnectResult::kFailed;
}

bool WriteAll(wxSocketClient& socket, const char* data, size_t length) {
    for (size_t sent = 0; sent < length;) {
        socket.Write(data + sent, static_cast<wxUint32>(length - sent));
        if (socket.LastCount() == 0) return false;
        sent += socket.LastCount();
    }
    return true;
}
