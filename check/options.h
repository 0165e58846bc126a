// What the check program is asked to do, read from its command line.
//
//   vlqcheck [--installed VERSION] [--os MAJOR.MINOR[.SP]] [--json] [--expect OUTCOME]
//   vlqcheck --update-info FILE-or-URL --installed VERSION [--published-at URL]
//            [--os MAJOR.MINOR[.SP]] [--json] [--expect OUTCOME]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/report.h"
#include "utilities/osversion.h"

struct CheckOptions {
    // The update-info file to judge, a file or an http or https URL; nothing:
    // the web service is asked for it, as the program asks.
    std::optional<std::wstring> updateInfo;
    bool updateInfoIsUrl = false;
    // Where a file is to be published, as the web service will name it: the
    // setup's URL is made from it.
    std::optional<std::wstring> publishedAt;
    // The installed version, in the place of the one the program reads.
    std::optional<std::wstring> installed;
    // The system, in the place of the one the program asks for (64-bit, as the program is).
    std::optional<SystemVersion> system;
    bool json = false;
    std::optional<CheckOutcome> expect;
};

enum class OptionsOutcome {
    kCheck,
    kHelp,
    kUsageError,
};

struct ParsedOptions {
    OptionsOutcome outcome;
    CheckOptions options;
    std::wstring error;  // with kUsageError: what is wrong, in one sentence
};

// Reads the arguments after the program's name.
ParsedOptions ParseCheckOptions(const std::vector<std::wstring>& arguments);

// The usage text (--help).
std::wstring CheckUsage();

// Whether a text is an http or https URL naming a host.
bool IsUsableWebURL(const std::wstring& url);
