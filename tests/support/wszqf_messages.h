// The web-service exchange of the "WSZQF" call as the tests write it: the
// request the client must send and the replies a service gives, from the
// templates the Python rig serves too (rig/shared.py).
#pragma once

#include <string>

#include "tests/support/fill.h"
#include "tests/support/shared.h"
#include "utilities/net/servicehost.h"

namespace rig {

// A SOAP 1.2 reply body around `body`.
inline std::string SoapEnvelope(const std::string& body) { return Fill<char>(soap::kSoapReply, {{"body", body}}); }

// A SOAP 1.2 reply body whose "WSZQF" result element holds `result`.
inline std::string SoapBody(const std::string& result, const std::string& host = ServiceHost()) {
    return Fill<char>(soap::kWszqfReply, {{"host", host}, {"result", result}});
}

// The body of the request for "WSZQF" with func=1 and param1=the product id.
inline std::string ExpectedWSZQFBody(const std::string& host) {
    return Fill<char>(soap::kWszqfRequestBody, {{"host", host}});
}

// The whole request; its body is 353 bytes plus the host's length.
inline std::string ExpectedWSZQFRequest(const std::string& host) {
    const std::string body = ExpectedWSZQFBody(host);
    return Fill<char>(soap::kWszqfRequestHead, {{"host", host}, {"length", std::to_string(body.size())}}) + body;
}

}  // namespace rig
