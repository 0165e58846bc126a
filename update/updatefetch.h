// Fetching the update-info file: plain HTTP on port 80, whatever the URL says.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "utilities/net/httpget.h"

// A longer update-info body is refused (the text stays empty), so a hostile
// server cannot make the program hold more than this in memory.
constexpr size_t kUpdateInfoMaxBytes = 1024 * 1024;

// Each network wait of the fetch lasts at most 10 seconds; the reply's head
// may hold 64 KiB.
inline const HttpGetBudgets kUpdateInfoBudgets = [] {
    HttpGetBudgets budgets;
    budgets.connectTimeout = std::chrono::seconds(10);
    budgets.headWaitEach = std::chrono::seconds(10);
    budgets.bodyWaitEach = std::chrono::seconds(10);
    budgets.maxHeadBytes = 64 * 1024;
    budgets.maxBodyBytes = kUpdateInfoMaxBytes;
    return budgets;
}();

// The URL followed by "?p=" and the current time in seconds since 1970, so
// that no cache on the way answers in the server's place.
std::wstring MakeNoCacheURL(const std::wstring& url);

// How the body of a reply became the file's text.
enum class UpdateInfoDecoding {
    kNoBody,     // no reply with a body to read (every outcome but kReplied)
    kWhole,      // UTF-8 through its end
    kBrokenOff,  // the reply broke off: UTF-8 up to its last whole character
    kNotUtf8,    // not UTF-8, or longer than the cap: no text
};

struct UpdateInfoFetch {
    HttpGetOutcome outcome;
    // The file's text; empty unless the server replied with a body that is
    // UTF-8 and within the cap.
    std::wstring text;
    UpdateInfoDecoding decoding = UpdateInfoDecoding::kNoBody;
    // What was asked of whom, and how the GET went.
    std::string host{};
    std::string target{};
    HttpGetTrace trace{};
};

// A body as the fetch makes text of it: strict UTF-8 (DecodeUpdateInfoBody).
struct UpdateInfoText {
    std::wstring text;  // empty unless decoded
    UpdateInfoDecoding decoding;
};
UpdateInfoText DecodeUpdateInfo(const std::string& body, HttpBodyEnd end);

// Gets the text of the update-info file with the cache-defeating "p" parameter
// added. Tests shorten the budgets.
UpdateInfoFetch FetchUpdateInfo(const std::wstring& updateInfoUrl, const HttpGetBudgets& budgets = kUpdateInfoBudgets);

// The request target for a URL's path and query: path, "?", query. An empty
// path becomes "/", the only valid target for the root of a server.
std::wstring MakeRequestTarget(const std::wstring& path, const std::wstring& query);

// Strict UTF-8: nothing for a body that is not valid UTF-8 or is longer than
// kUpdateInfoMaxBytes. A body that broke off keeps the text up to its last
// whole character.
std::optional<std::wstring> DecodeUpdateInfoBody(const std::string& body, HttpBodyEnd end = HttpBodyEnd::kWhole);
