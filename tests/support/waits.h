// A wait of the program's own for the tests of what waits do for its windows:
// the web-service exchange against a server that reads the request and never
// answers, so that the exchange waits for the reply's head.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/loopback_server.h"
#include "utilities/net/zqws.h"

namespace rig {

struct HeldExchange {
    std::optional<std::string> body;  // what the exchange got: never anything from this server
};

// Waits up to `headByteWait` (whole seconds, on the exchange's one-second
// clock) for a reply that never comes.
inline HeldExchange HoldInHeadWait(std::chrono::seconds headByteWait) {
    LoopbackServer server([](Connection& c) {
        c.ReadRequest();
        c.WaitForPeerClose();
    });
    ZQWSBudgets budgets = kZQWSBudgets;
    budgets.headByteWait = headByteWait;
    return {ZQWSExchange("127.0.0.1", server.Port(), "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", budgets)};
}

}  // namespace rig
