// Web-service replies from an untrusted server: the declared length in the
// header, the result element in the body, and the location read out of it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>


#include "update/updatelocation.h"
#include "utilities/net/zqws.h"
#include "tests/support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::optional<int> length = ZQWSContentLength(input);
    Check(!length || (*length > 0 && static_cast<size_t>(*length) <= kZQWSBudgets.maxDeclaredBodyBytes));
    if (length) {
        const size_t field = input.find("Content-Length:");
        Check(field != std::string::npos && field > 0);
    }

    // The first line names the method; the rest is the body.
    const size_t split = input.find('\n');
    const std::string method = split == std::string::npos ? "WSZQF" : input.substr(0, split);
    const std::string body = split == std::string::npos ? input : input.substr(split + 1);
    const std::string result = ZQWSExtractResult(body, method);
    if (!result.empty() && method.find('\0') == std::string::npos) {
        const std::string open = "<" + method + "Result>";
        Check(body.find(open + result + "</" + method + "Result>") == body.find(open));
    }

    const std::wstring reply = WidenServiceReply(result);
    Check(reply.size() == result.size());
    const std::optional<std::wstring> url = UpdateLocationFromReply(reply);
    Check(!url || (!url->empty() && reply.find(*url) != std::wstring::npos));
    return 0;
}
