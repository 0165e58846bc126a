// Fetching the update-info file: plain HTTP on port 80, whatever the URL says.
#pragma once

#include <cstddef>
#include <string>

#include "utilities/net/httpget.h"

// A longer update-info body is refused (the text stays empty), so a hostile
// server cannot make the program hold more than this in memory.
constexpr size_t kUpdateInfoMaxBytes = 1024 * 1024;

// The URL followed by "?p=" and the current time in seconds since 1970, so
// that no cache on the way answers in the server's place.
std::wstring MakeNoCacheURL(const std::wstring& url);

// Gets the text of the update-info file with the cache-defeating "p" parameter
// added. Each network wait is bounded by `timeoutSeconds`. After a reply the
// text may still be empty (a body too long or not UTF-8).
HttpGetOutcome FetchUpdateInfo(const std::wstring& updateInfoUrl, std::wstring& text, unsigned timeoutSeconds = 10);

// The request target for a URL's path and query: path, "?", query. An empty
// path becomes "/", the only valid target for the root of a server.
std::wstring MakeRequestTarget(const std::wstring& path, const std::wstring& query);

// Strict UTF-8: a body that is not valid UTF-8 or is longer than
// kUpdateInfoMaxBytes gives false and the empty text.
bool DecodeUpdateInfoBody(const std::string& body, std::wstring& text);
