// The web-service exchange of the "WSZQF" call as the tests write it by hand:
// the request the client must send and the replies a service gives.
#pragma once

#include <string>

namespace rig {

// A SOAP 1.2 reply body whose "WSZQF" result element holds `result`.
inline std::string SoapBody(const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body><WSZQFResponse xmlns=\"http://updates.tessaloom.example/\">"
           "<WSZQFResult>" +
           result +
           "</WSZQFResult></WSZQFResponse></soap:Body></soap:Envelope>";
}

// The body of the request for "WSZQF" with func=1 and param1=the product id, written out by hand.
inline std::string ExpectedWSZQFBody(const std::string& host) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           "  <soap12:Body>    <WSZQF xmlns=\"http://" +
           host +
           "/\">\r\n"
           "<func>1</func>\r\n"
           "<param1>R9-INS-S-Corvellan</param1>\r\n"
           "    </WSZQF>  </soap12:Body></soap12:Envelope>";
}

// The whole request; its body is 353 bytes plus the host's length.
inline std::string ExpectedWSZQFRequest(const std::string& host) {
    return "POST /zqdb.asmx HTTP/1.1\r\n"
           "Host: " +
           host +
           " \r\n"
           "Content-Type: application/soap+xml; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(353 + host.size()) + "\r\n\r\n" + ExpectedWSZQFBody(host);
}

}  // namespace rig
