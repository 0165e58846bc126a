// The maker's check program (vlqcheck): the path VLQDownloader walks, through
// the program's own functions, in the same order with the same budgets, caps
// and texts, but with no window, no registry value and no browser; what a
// customer would see, and why.
#pragma once

#include <optional>
#include <string>

#include "check/options.h"
#include "check/report.h"

// The check's report, or why the check could not run (an update-info file
// that cannot be read).
struct CheckRun {
    std::optional<CheckReport> report;
    std::wstring error;
};

CheckRun RunCheck(const CheckOptions& options);

// The exit status: 0 after a check, or with --expect 0 for the outcome
// expected and 1 for any other; 2 when it could not run.
int CheckExitStatus(const CheckOptions& options, const CheckRun& run);
