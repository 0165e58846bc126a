// The update-location query's reading of the web service's reply.
#pragma once

#include <string>

// Function codes of the web method "WSZQF".
enum ZQFunction {
    zqGetWebOptions = 0,
    zqGetUpdateLocation = 1,
};

// Widens the reply as the ANSI code page (Windows-1252) does; every byte maps
// to one character, so no reply is ever lost to the conversion.
std::wstring WidenServiceReply(const std::string& reply);

// The update-info URL named by a reply "status|...|url|...": field 2 when field 0
// is "OK" in any letter case, else the empty text.
std::wstring UpdateLocationFromReply(const std::wstring& reply);
