/*
 * Builds a SOAP request from text templates, sends it through ZQWSTracedExchange and cuts the
 * method's result element out of the reply by plain text search, without an XML parser. A CZQWS
 * object holds the endpoint, the budgets and the parameters gathered by AddParam, which must
 * therefore be called before Call or CallMethod. CallMethod is Call with the details of the
 * exchange dropped.
 */
#include "utilities/net/zqws.h"

#include "utilities/net/servicehost.h"

namespace {

const char kHeaderTemplate[] =
    "POST ?post? HTTP/1.1\r\n"
    "Host: ?host? \r\n"
    "Content-Type: application/soap+xml; charset=utf-8\r\n"
    "Content-Length: ?length?\r\n"
    "\r\n";

const char kEnvelopeStart[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap12:Envelope"
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "  <soap12:Body>"
    "    <?func? xmlns=\"?xmlns?\">\r\n";

const char kEnvelopeEnd[] = "    </?func?>  </soap12:Body></soap12:Envelope>";

const char kServicePath[] = "/zqdb.asmx";
const int kServicePort = 80;

// The namespace follows the host, so an object made for another host also sends another xmlns.
std::string NamespaceOf(const std::string& host) { return "http://" + host + "/"; }

}  // namespace

void ZQWSReplace(std::string& text, const std::string& placeholder, const std::string& value) {
    // An empty placeholder would match at every position, and the loop below would never end.
    if (placeholder.empty()) return;
    std::string::size_type pos = 0;
    while ((pos = text.find(placeholder, pos)) != std::string::npos) {
        text.replace(pos, placeholder.size(), value);
        // Stepping past the inserted value keeps the loop finite when the value contains the
        // placeholder: replacing "a" with "aa" in "ba" gives "baa" and goes on at 3.
        pos += value.size();
    }
}

std::string ZQWSBuildRequest(const std::string& host, const std::string& path, const std::string& xmlNamespace,
                             const std::string& method,
                             const std::vector<std::pair<std::string, std::string>>& params) {
    std::string header = kHeaderTemplate;
    ZQWSReplace(header, "?host?", host);
    ZQWSReplace(header, "?post?", path);

    std::string body = kEnvelopeStart;
    for (const auto& param : params) body += "<" + param.first + ">" + param.second + "</" + param.first + ">\r\n";
    body += kEnvelopeEnd;
    ZQWSReplace(body, "?host?", host);
    ZQWSReplace(body, "?func?", method);
    ZQWSReplace(body, "?xmlns?", xmlNamespace);

    // The length can be filled in only now that the body is final, since every replacement above
    // may change its size. It counts bytes, not characters.
    ZQWSReplace(header, "?length?", std::to_string(body.size()));
    return header + body;
}

std::optional<CStdStr<char>> ZQWSFindResult(const std::string& body, const std::string& method) {
    const CStdStr<char> text(body);
    const std::string openTag = "<" + method + "Result>";
    const std::string closeTag = "</" + method + "Result>";
    const int open = text.Find(openTag.c_str());
    const int close = text.Find(closeTag.c_str());
    // Also covers a missing end tag, as -1 is below any valid start. For method "Get" and
    // "<GetResult>ok</GetResult>", open is 0, close 13 and first 11, which leaves the two bytes
    // "ok".
    if (open < 0 || close <= open) return std::nullopt;
    const int first = open + static_cast<int>(openTag.size());
    return text.Mid(first, close - first);
}

CStdStr<char> ZQWSExtractResult(const std::string& body, const std::string& method) {
    return ZQWSFindResult(body, method).value_or(CStdStr<char>());
}

CZQWS::CZQWS() : CZQWS(ServiceHost(), kServicePort) {}

CZQWS::CZQWS(const std::string& host, int port, const ZQWSBudgets& budgets)
    : m_host(host), m_path(kServicePath), m_port(port), m_namespace(NamespaceOf(host)), m_budgets(budgets) {}

CZQWS::~CZQWS() = default;

// Parameters are sent in the order added, duplicates included, and stay for later calls on the
// same object.
void CZQWS::AddParam(const std::string& name, const std::string& value) { m_params.emplace_back(name, value); }

CStdStr<char> CZQWS::CallMethod(const std::string& method) { return Call(method).result.value_or(CStdStr<char>()); }

ZQWSCall CZQWS::Call(const std::string& method) {
    const std::string request = ZQWSBuildRequest(m_host, m_path, m_namespace, method, m_params);
    ZQWSCall call{ZQWSTracedExchange(m_host, m_port, request, m_budgets), std::nullopt};
    // With kReplied and no result, the reply came but lacked the element. An empty result means
    // the element was there without text.
    if (call.exchange.outcome == ZQWSExchangeOutcome::kReplied) call.result = ZQWSFindResult(call.exchange.body, method);
    return call;
}
