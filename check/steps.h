// What each step of the road saw, as the report's facts, with the warnings
// that come of the exchanges themselves (a reply near a cap, a port the fetch
// does not use).
#pragma once

#include <cstddef>
#include <string>

#include "check/report.h"
#include "update/updatefetch.h"
#include "update/updateinfo.h"
#include "update/updatelocation.h"

// The web service's exchange, as far as it came, and the update-info URL taken.
void ReportServiceStep(CheckReport& report, const CZQWS& service, const UpdateLocationQuery& query);

// The update-info fetch of `url`: the request, the reply and its decoding.
void ReportFetchStep(CheckReport& report, const std::wstring& url, const UpdateInfoFetch& fetch);

// What the parse read, and the number or URL the program made of each value.
void ReportParseStep(CheckReport& report, const UpdateInfoReading& reading);

// "UTF-8, 324 characters"
std::wstring DescribeDecoding(UpdateInfoDecoding decoding, size_t characters);
