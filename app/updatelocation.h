// The update-location query's reading of the web service's reply.
#pragma once

#include <optional>
#include <string>

// Function codes of the web method "WSZQF".
enum ZQFunction {
    kZQGetWebOptions = 0,
    kZQGetUpdateLocation = 1,
};

// Widens the reply with the system's ANSI code page.
std::wstring WidenServiceReply(const std::string& reply);

// The update-info URL named by a reply "status|...|url|...": field 2 when field 0
// is "OK" in any letter case and field 2 is not empty, else nothing.
std::optional<std::wstring> UpdateLocationFromReply(const std::wstring& reply);
