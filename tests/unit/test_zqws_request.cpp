// The web-service request: exact bytes, well-formed XML, placeholder rules.
#include <expat.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/wszqf_messages.h"
#include "utilities/net/servicehost.h"
#include "utilities/net/zqws.h"

namespace {

using rig::Connection;
using rig::ExpectedWSZQFBody;
using rig::ExpectedWSZQFRequest;
using rig::LoopbackServer;

const std::string kProductId = "R9-INS-S-Corvellan";

// The order of the pairs is the order of the elements in the body, so swapping them breaks the
// byte-exact comparisons.
std::vector<std::pair<std::string, std::string>> WSZQFParams() { return {{"func", "1"}, {"param1", kProductId}}; }

// An element as a namespace-aware XML parser reports it.
struct Element {
    // Number of elements open around this one: 0 for the envelope, 3 for a parameter.
    int depth;
    std::string name;  // "namespace|local"
    // Only the character data directly inside this element; text of its children is stored with
    // them.
    std::string text;
};

// When parsing fails, error holds Expat's message and elements keeps whatever was reported before
// the failure.
struct ParseResult {
    bool wellFormed = false;
    std::string error;
    std::vector<Element> elements;
};

// Runs Expat over the whole text and lists the elements in the order of their start tags. The
// handlers share one State: a start tag adds an element and opens it, text goes to the innermost
// open element, and an end tag closes that one.
ParseResult ParseXml(const std::string& xml) {
    struct State {
        ParseResult result;
        // Indexes into result.elements of the elements still open, innermost last. Indexes stay
        // valid when the vector grows, which pointers would not.
        std::vector<size_t> open;
    } state;
    // The '|' makes Expat report a name as its namespace URI, the bar and the local name, the form
    // that the expected names use.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, '|'),
                                                                         &XML_ParserFree);
    XML_SetUserData(parser.get(), &state);
    // Expat takes plain function pointers, so these lambdas capture nothing and reach the State
    // through the user data pointer.
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<State*>(data);
            // The depth is read before this element is pushed, which gives the root 0.
            s->result.elements.push_back({static_cast<int>(s->open.size()), name, ""});
            s->open.push_back(s->result.elements.size() - 1);
        },
        [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        auto* s = static_cast<State*>(data);
        // Expat may deliver one run of text in several calls and does not terminate it with a
        // zero, hence the append with an explicit length.
        if (!s->open.empty()) s->result.elements[s->open.back()].text.append(text, static_cast<size_t>(length));
    });
    // XML_TRUE marks this as the final piece, so an element left open counts as an error instead
    // of input still to come.
    state.result.wellFormed =
        XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    if (!state.result.wellFormed) state.result.error = XML_ErrorString(XML_GetErrorCode(parser.get()));
    return state.result;
}

// Cuts after the first blank line; the 4 skips its two CRLF pairs. A request without a blank line
// gives an empty string, the same as an empty body.
std::string BodyOf(const std::string& request) {
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

TEST(ZQWSRequest, WSZQFRequestIsByteExactForTheServiceHost) {
    const std::string host = ServiceHost();
    const std::string request = ZQWSBuildRequest(host, "/zqdb.asmx", "http://" + host + "/", "WSZQF", WSZQFParams());
    EXPECT_EQ(request, ExpectedWSZQFRequest(host));
    EXPECT_EQ(BodyOf(request).size(), 353 + host.size());
    EXPECT_EQ(ExpectedWSZQFBody(host).size(), 353 + host.size());
}

// The client keeps its parameters between calls and opens a new connection for each, so two calls
// must give two connections and identical bytes. The Host field carries the address without the
// port.
TEST(ZQWSRequest, CallMethodSendsTheSameBytesOverTheSocketEveryCall) {
    LoopbackServer server([](Connection& c) {
        c.ReadRequest();
        const std::string body = rig::SoapBody("OK|x|u");
        c.Send(rig::HttpReply(rig::LengthField(body.size()), body));
    });
    CZQWS client("127.0.0.1", server.Port());
    client.AddParam("func", "1");
    client.AddParam("param1", kProductId);

    EXPECT_EQ(client.CallMethod("WSZQF"), "OK|x|u");
    // Copied before the second call, so that the two requests can be compared.
    const std::string first = server.LastRequest();
    EXPECT_EQ(first, ExpectedWSZQFRequest("127.0.0.1"));

    EXPECT_EQ(client.CallMethod("WSZQF"), "OK|x|u");
    EXPECT_EQ(server.LastRequest(), first);
    EXPECT_EQ(server.Connections(), 2);
}

TEST(ZQWSRequest, WithoutParametersTheStartTagLineIsFollowedByTheEnvelopeEnd) {
    const std::string request = ZQWSBuildRequest("h.example", "/zqdb.asmx", "http://h.example/", "Ping", {});
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             "  <soap12:Body>    <Ping xmlns=\"http://h.example/\">\r\n"
                             "    </Ping>  </soap12:Body></soap12:Envelope>";
    EXPECT_EQ(BodyOf(request), body);
    // Checks the literal above against the length formula: 282 + 8 + 17 = 307.
    EXPECT_EQ(body.size(), 282 + 2 * 4 + std::string("http://h.example/").size());
    // The blank line directly after the number also pins Content-Length as the last header field.
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"), std::string::npos);
}

TEST(ZQWSRequest, BodyIsWellFormedSoap12) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        std::vector<Element> expected;
    };
    const std::string soap = "http://www.w3.org/2003/05/soap-envelope|";
    // The parameters carry no prefix, yet they are expected in this namespace because they inherit
    // the default xmlns of the method element.
    const std::string service = "http://updates.tessaloom.example/|";
    const Case cases[] = {
        {WSZQFParams(),
         {{0, soap + "Envelope", ""},
          {1, soap + "Body", ""},
          {2, service + "WSZQF", ""},
          {3, service + "func", "1"},
          {3, service + "param1", kProductId}}},
        {{}, {{0, soap + "Envelope", ""}, {1, soap + "Body", ""}, {2, service + "WSZQF", ""}}},
    };
    for (const Case& c : cases) {
        const std::string request = ZQWSBuildRequest("updates.tessaloom.example", "/zqdb.asmx",
                                                     "http://updates.tessaloom.example/", "WSZQF", c.params);
        const ParseResult parsed = ParseXml(BodyOf(request));
        ASSERT_TRUE(parsed.wellFormed) << parsed.error;
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(parsed.elements.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(parsed.elements[i].depth, c.expected[i].depth) << i;
            EXPECT_EQ(parsed.elements[i].name, c.expected[i].name) << i;
            // The outer elements also contain the indentation and line breaks of the template, so
            // their text is not compared; the empty strings in the table are only fillers there.
            if (c.expected[i].depth == 3) {
                EXPECT_EQ(parsed.elements[i].text, c.expected[i].text) << i;
            }
        }
    }
}

TEST(ZQWSRequest, ReplacementNeverRescansInsertedText) {
    struct Case {
        const char* text;
        const char* placeholder;
        const char* value;
        const char* expected;
    };
    // In the second row a rescan would find the placeholder in its own replacement again and
    // again. In the third, the result "x?x?" holds a new "?x?" across the seam of two insertions,
    // which must stay.
    const Case cases[] = {
        {"a?x?b?x?c", "?x?", "Y", "aYbYc"},
        {"?x?", "?x?", "?x??x?", "?x??x?"},
        {"?x??x?", "?x?", "x?", "x?x?"},
        {"??x??", "?x?", "?", "???"},
        {"no placeholder", "?x?", "Y", "no placeholder"},
        {"?x?", "?x?", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ZQWSReplace(text, c.placeholder, c.value);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.value;
    }
}

// Parameters are already in the body when the host is filled in, so "?host?" becomes h.example.
// The length is filled only in the header, because it is counted from the finished body, so
// "?length?" survives there.
TEST(ZQWSRequest, PlaceholdersInParametersAreFilledFromTheEndpointNotTheHeader) {
    const std::string request =
        ZQWSBuildRequest("h.example", "/p", "http://h.example/", "M", {{"a", "?host?"}, {"b", "?length?"}});
    const std::string body = BodyOf(request);
    EXPECT_NE(body.find("<a>h.example</a>\r\n"), std::string::npos);
    EXPECT_NE(body.find("<b>?length?</b>\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(0, 24), "POST /p HTTP/1.1\r\nHost: ");
}

// The order of the replacements shows where a value holds another
// placeholder: each replacement fills the placeholders that the ones before
// it inserted, and none of the later ones. The header takes the host, then the
// path, then (once the body is done) the length; the body takes the host, then
// the method, then the namespace.
struct OrderCase {
    // Also becomes part of the gtest test name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    std::string host;
    std::string path;
    std::string xmlNamespace;
    std::string method;
    std::vector<std::pair<std::string, std::string>> params;
    std::string expected;  // a piece of the request
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class PlaceholderOrder : public ::testing::TestWithParam<OrderCase> {};

// Looks for the piece anywhere in the request, so each expected text includes enough of its
// surroundings to show which placeholder was filled.
TEST_P(PlaceholderOrder, FillsWhatEarlierReplacementsInserted) {
    const OrderCase& c = GetParam();
    const std::string request = ZQWSBuildRequest(c.host, c.path, c.xmlNamespace, c.method, c.params);
    EXPECT_NE(request.find(c.expected), std::string::npos) << request;
}

// The body length of a request for the method "M" in the namespace "n" with
// the one parameter a = "xy" (282 bytes, twice the method, the namespace, and
// twice the name, the value and 7 for the parameter).
const std::string kLength = std::to_string(282 + 2 * 1 + 1 + (2 * 1 + 2 + 7));

// In HostBeforePath the host "h?post?" goes in first, then the path fills the "?post?" it brought
// along, giving "h/p". In PathAfterHost the host step is over when "/?host?" arrives, so that text
// stays. For the length case kLength is 282 + 2 + 1 + 11 = 296, which appears in both the path and
// the host.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlaceholderOrder,
    ::testing::Values(
        OrderCase{"HostBeforePath", "h?post?", "/p", "n", "M", {}, "POST /p HTTP/1.1\r\nHost: h/p \r\n"},
        OrderCase{"PathAfterHost", "h", "/?host?", "n", "M", {}, "POST /?host? HTTP/1.1\r\nHost: h \r\n"},
        OrderCase{"LengthAfterHostAndPath", "h?length?", "/?length?", "n", "M", {{"a", "xy"}},
                  "POST /" + kLength + " HTTP/1.1\r\nHost: h" + kLength + " \r\n"},
        OrderCase{"HostBeforeMethodInTheBody", "h?func?", "/p", "n", "M", {{"a", "?host?"}}, "<a>hM</a>\r\n"},
        OrderCase{"HostBeforeNamespaceInTheBody", "h?xmlns?", "/p", "n", "M", {{"a", "?host?"}}, "<a>hn</a>\r\n"},
        // The host is filled before the method goes in: a method naming it stays as written.
        OrderCase{"MethodAfterHost", "h", "/p", "n", "M?host?", {},
                  "    <M?host? xmlns=\"n\">\r\n    </M?host?>  </soap12:Body>"},
        OrderCase{"MethodBeforeNamespace", "h", "/p", "n", "M?xmlns?", {},
                  "    <Mn xmlns=\"n\">\r\n    </Mn>  </soap12:Body>"},
        OrderCase{"NamespaceLast", "h", "/p", "n?func??host?", "M", {}, "    <M xmlns=\"n?func??host?\">\r\n"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
