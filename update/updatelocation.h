// The update-location query: the web service is asked where the update-info
// file is, and its reply is read.
#pragma once

#include <optional>
#include <string>

#include "utilities/net/zqws.h"

// Function codes of the web method "WSZQF".
enum ZQFunction {
    kZQGetWebOptions = 0,
    kZQGetUpdateLocation = 1,
};

// Widens the reply with the system's ANSI code page.
std::wstring WidenServiceReply(const std::string& reply);

// The fields of a reply "status|...|url|..." that the query reads, each trimmed.
struct LocationReply {
    std::wstring status;    // field 0
    std::wstring location;  // field 2
    bool statusOK;          // the status is "OK" in any letter case
};
LocationReply ReadLocationReply(const std::wstring& reply);

// The update-info URL named by a reply "status|...|url|...": field 2 when field 0
// is "OK" in any letter case and field 2 is not empty, else nothing.
std::optional<std::wstring> UpdateLocationFromReply(const std::wstring& reply);

enum class UpdateLocationOutcome {
    kFound,
    kNoReply,     // the exchange failed (the call's trace says how)
    kNoResult,    // the reply's body holds no result element
    kStatusNotOK,
    kNoLocation,  // an "OK" reply whose third field is empty
};

struct UpdateLocationQuery {
    UpdateLocationOutcome outcome;
    std::wstring url;  // with kFound
    ZQWSCall call;
    std::wstring reply;  // the result element, widened (empty without one)
};

// Asks `service` (the maker's, as the program asks it) for the product's
// update-info location with the web method "WSZQF".
UpdateLocationQuery QueryUpdateLocation(CZQWS& service);
