// What a check found, in the one shape both of its printers take: the
// outcome and the box the program would show, the browser's URL, why, the
// steps one by one, and the warnings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "update/updatedecision.h"

enum class CheckOutcome {
    kNewerSetup,
    kAlreadyLatest,
    kOSTooOld,
    kUpdateInfoNotFound,
    kConnectionProblem,
};

// "newer-setup", "already-latest", "os-too-old", "update-info-not-found",
// "connection-problem": the names a pipeline compares.
std::string CheckOutcomeName(CheckOutcome outcome);
std::optional<CheckOutcome> CheckOutcomeNamed(const std::wstring& name);
CheckOutcome CheckOutcomeOf(UpdateOutcome outcome);

// One thing a step saw: `key` is a stable name in lower case with
// underscores, which the text printer shows with spaces.
struct CheckFact {
    std::string key;
    std::wstring value;
};

struct CheckStep {
    std::string name;  // "web-service", "installed-version", "update-info-fetch", ...
    std::vector<CheckFact> facts;

    void Add(const std::string& key, const std::wstring& value) { facts.push_back({key, value}); }
};

// Why the outcome is what it is, which the box does not say.
struct CheckReason {
    std::string code;
    std::wstring text;
};

// Something the program reads otherwise than a person does, and what
// customers get from it. `line` is the update-info file's line, when the
// warning is about one.
struct CheckWarning {
    std::string code;
    std::optional<size_t> line;
    std::wstring text;
};

struct CheckReport {
    CheckOutcome outcome = CheckOutcome::kConnectionProblem;
    std::wstring message;                    // the box's text, exactly
    std::optional<std::wstring> browserUrl;  // what would go to the browser
    CheckReason reason;
    std::vector<CheckStep> steps;
    std::vector<CheckWarning> warnings;
};

// For people: a block per step, then the outcome, the box, the browser's URL,
// the reason and the warnings. UTF-8.
std::string ReportAsText(const CheckReport& report);

// For pipelines: one JSON object (outcome, message, browser_url, reason,
// steps, warnings), in ASCII, every other character escaped.
std::string ReportAsJson(const CheckReport& report);

// The UTF-8 bytes of wide text, for what the check prints.
std::string Utf8(const std::wstring& text);
