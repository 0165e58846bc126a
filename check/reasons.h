// Why a check came out as it did, in words: the reasons the program's own
// results carry as values (update/updatelocation.h, update/updatedecision.h),
// each with a stable code and a sentence naming what was seen.
#pragma once

#include <string>

#include "check/report.h"
#include "update/updatedecision.h"
#include "update/updatelocation.h"

// Why the web service named no update-info file (any outcome but kFound).
CheckReason LocationReason(const UpdateLocationQuery& query, const ZQWSBudgets& budgets);

// Where the update-info text came from.
enum class InfoSource { kServer, kFile };

// Why the decision is what it is. `installed` is the installed version the
// decision compared against.
CheckReason DecisionReason(const UpdateDecision& decision, const UpdateInfoFetch& fetch, const std::wstring& installed,
                           InfoSource source);
