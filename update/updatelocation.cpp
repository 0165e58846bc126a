/*
 * Asks the web service for the update-info location and sorts its answer into an outcome.
 * QueryUpdateLocation makes the call, widens the result and splits it with ReadLocationReply;
 * UpdateLocationFromReply applies the same test to a reply already at hand.
 */
#include "update/updatelocation.h"

#include "update/product.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/text.h"

std::wstring WidenServiceReply(const std::string& reply) { return WideFromAnsi(reply); }

LocationReply ReadLocationReply(const std::wstring& reply) {
    // The fields are read together; only an "OK" status lets the location out.
    const CStdStr<wchar_t> status = GetStringField(reply, 0, '|');
    const CStdStr<wchar_t> location = GetStringField(reply, 2, '|');
    // "ok|x|y" gives status "ok", location "y" and true; an empty status is never OK.
    return {status, location, !status.empty() && status.CompareNoCase(L"OK") == 0};
}

std::optional<std::wstring> UpdateLocationFromReply(const std::wstring& reply) {
    LocationReply fields = ReadLocationReply(reply);
    if (!fields.statusOK || fields.location.empty()) return std::nullopt;
    return std::move(fields.location);
}

UpdateLocationQuery QueryUpdateLocation(CZQWS& service) {
    service.AddParam("func", std::to_string(kZQGetUpdateLocation));
    service.AddParam("param1", g_productId);
    // The outcome starts as kFound, so the success path only has to fill in the URL.
    UpdateLocationQuery query{UpdateLocationOutcome::kFound, {}, service.Call("WSZQF"), {}};
    // A failed call is the empty text, which widens to an empty reply naming no location.
    query.reply = WidenServiceReply(query.call.result.value_or(CStdStr<char>()));
    const LocationReply fields = ReadLocationReply(query.reply);
    if (fields.statusOK && !fields.location.empty()) {
        query.url = fields.location;
        return query;
    }
    // The failures are told apart from the outside in: exchange, result element, then status. An
    // OK status reaching the last branch means the location was empty.
    if (query.call.exchange.outcome != ZQWSExchangeOutcome::kReplied)
        query.outcome = UpdateLocationOutcome::kNoReply;
    else if (!query.call.result)
        query.outcome = UpdateLocationOutcome::kNoResult;
    else
        query.outcome = fields.statusOK ? UpdateLocationOutcome::kNoLocation : UpdateLocationOutcome::kStatusNotOK;
    return query;
}
