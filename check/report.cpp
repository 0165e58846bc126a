/*
 * Prints a finished CheckReport as indented text for people or as one JSON object for pipelines,
 * and translates outcomes to and from their stable names. Both printers only read the report and
 * keep its steps, facts and warnings in stored order. Wide text is first turned into UTF-16 units;
 * Utf8 then makes bytes of them for the text form, and AppendJsonString makes ASCII with escapes
 * for the JSON form.
 */
#include "check/report.h"

#include <algorithm>
#include <cstdio>

#include "base/encoding.h"

namespace {

struct OutcomeName {
    CheckOutcome outcome;
    const char* name;
};

// Read in both directions, by CheckOutcomeName and CheckOutcomeNamed. A new outcome needs a row
// here, or it prints as "connection-problem" and its name is not recognised.
constexpr OutcomeName kOutcomeNames[] = {
    {CheckOutcome::kNewerSetup, "newer-setup"},
    {CheckOutcome::kAlreadyLatest, "already-latest"},
    {CheckOutcome::kOSTooOld, "os-too-old"},
    {CheckOutcome::kUpdateInfoNotFound, "update-info-not-found"},
    {CheckOutcome::kConnectionProblem, "connection-problem"},
};

// "browser_url" -> "browser url", "web-service" -> "web service".
std::string Spoken(std::string name) {
    // Works on a copy, for the text form only; the JSON form prints names and keys unchanged.
    std::replace(name.begin(), name.end(), '_', ' ');
    std::replace(name.begin(), name.end(), '-', ' ');
    return name;
}

// A text over several lines, each after the first indented to `indent`.
std::string Indented(const std::wstring& text, const std::string& indent) {
    std::string out;
    // Going byte by byte is enough to find line ends, as no byte of a multi-byte UTF-8 character
    // equals '\n'.
    for (const char c : Utf8(text)) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

void AppendJsonString(std::string& out, const std::wstring& text) {
    out += '"';
    size_t i = 0;
    const std::u16string units = base::Utf16FromWide(text);
    for (; i < units.size(); ++i) {
        const char16_t c = units[i];
        switch (c) {
            case u'"':
                out += "\\\"";
                continue;
            case u'\\':
                out += "\\\\";
                continue;
            case u'\n':
                out += "\\n";
                continue;
            case u'\r':
                out += "\\r";
                continue;
            case u'\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        // Holds a backslash, the u, four hex digits and the closing zero, 7 of the 8 bytes; a
        // 16-bit unit never needs a fifth digit.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        out += escape;
    }
    out += '"';
}

// Widens byte by byte, so it fits ASCII only, such as codes, step names and keys. Other text has
// to come as wide text, or each byte of a UTF-8 character would be escaped by itself.
void AppendJsonString(std::string& out, const std::string& ascii) {
    AppendJsonString(out, std::wstring(ascii.begin(), ascii.end()));
}

}  // namespace

std::string CheckOutcomeName(CheckOutcome outcome) {
    for (const OutcomeName& entry : kOutcomeNames)
        if (entry.outcome == outcome) return entry.name;
    return "connection-problem";
}

std::optional<CheckOutcome> CheckOutcomeNamed(const std::wstring& name) {
    // The match is exact, letter case included; anything else, even an empty name, gives nullopt.
    for (const OutcomeName& entry : kOutcomeNames)
        if (name == std::wstring(entry.name, entry.name + std::char_traits<char>::length(entry.name)))
            return entry.outcome;
    return std::nullopt;
}

// Of the listed outcomes only an unresolved host becomes a connection problem; a value not listed
// counts as update info not found.
CheckOutcome CheckOutcomeOf(UpdateOutcome outcome) {
    switch (outcome) {
        case UpdateOutcome::kNewerSetup:
            return CheckOutcome::kNewerSetup;
        case UpdateOutcome::kHostNotFound:
            return CheckOutcome::kConnectionProblem;
        case UpdateOutcome::kInfoNotFound:
            return CheckOutcome::kUpdateInfoNotFound;
        case UpdateOutcome::kOSTooOld:
            return CheckOutcome::kOSTooOld;
        case UpdateOutcome::kAlreadyLatest:
            return CheckOutcome::kAlreadyLatest;
    }
    return CheckOutcome::kUpdateInfoNotFound;
}

std::string Utf8(const std::wstring& text) {
    std::string bytes;
    const std::u16string units = base::Utf16FromWide(text);
    // The loop has no step of its own: ReadUtf16 moves i past the units it took.
    for (size_t i = 0; i < units.size();) base::AppendUtf8(bytes, base::ReadUtf16(units.data(), units.size(), i));
    return bytes;
}

std::string ReportAsText(const CheckReport& report) {
    std::string out;
    for (const CheckStep& step : report.steps) {
        out += Spoken(step.name) + "\n";
        for (const CheckFact& fact : step.facts) {
            // Later lines of a value are indented by the label's length, so they line up under its
            // first. For "browser_url" the label is "  browser url: ", 15 characters. The length
            // is in bytes, which equals columns as long as keys are ASCII.
            const std::string label = "  " + Spoken(fact.key) + ": ";
            out += label + Indented(fact.value, std::string(label.size(), ' ')) + "\n";
        }
    }
    if (!report.steps.empty()) out += "\n";
    out += "outcome: " + CheckOutcomeName(report.outcome) + "\n";
    // Five spaces, the width of "box: ", keep a message of several lines aligned.
    out += "box: " + Indented(report.message, "     ") + "\n";
    out += "browser: " + (report.browserUrl ? Utf8(*report.browserUrl) : std::string("(none)")) + "\n";
    out += "reason: " + report.reason.code + ": " + Indented(report.reason.text, "  ") + "\n";
    if (report.warnings.empty()) {
        out += "warnings: none\n";
        return out;
    }
    out += "warnings:\n";
    for (const CheckWarning& warning : report.warnings) {
        const std::string where = warning.line ? "line " + std::to_string(*warning.line) + ", " : std::string();
        out += "  " + where + warning.code + ": " + Indented(warning.text, "    ") + "\n";
    }
    return out;
}

std::string ReportAsJson(const CheckReport& report) {
    std::string out = "{\"outcome\": ";
    AppendJsonString(out, CheckOutcomeName(report.outcome));
    out += ", \"message\": ";
    AppendJsonString(out, report.message);
    out += ", \"browser_url\": ";
    // null says that nothing would go to the browser, which an empty string could not express; the
    // member itself is present either way.
    if (report.browserUrl)
        AppendJsonString(out, *report.browserUrl);
    else
        out += "null";
    out += ", \"reason\": {\"code\": ";
    AppendJsonString(out, report.reason.code);
    out += ", \"text\": ";
    AppendJsonString(out, report.reason.text);
    out += "}, \"steps\": [";
    for (size_t i = 0; i < report.steps.size(); ++i) {
        const CheckStep& step = report.steps[i];
        out += i ? ", {\"step\": " : "{\"step\": ";
        AppendJsonString(out, step.name);
        out += ", \"facts\": {";
        // Facts become members of one object, so keys should differ within a step: many JSON
        // readers keep only one of two equal names.
        for (size_t j = 0; j < step.facts.size(); ++j) {
            if (j) out += ", ";
            AppendJsonString(out, step.facts[j].key);
            out += ": ";
            AppendJsonString(out, step.facts[j].value);
        }
        out += "}}";
    }
    out += "], \"warnings\": [";
    for (size_t i = 0; i < report.warnings.size(); ++i) {
        const CheckWarning& warning = report.warnings[i];
        out += i ? ", {\"code\": " : "{\"code\": ";
        AppendJsonString(out, warning.code);
        // The line is a bare number, or null for a warning that belongs to no line.
        out += ", \"line\": " + (warning.line ? std::to_string(*warning.line) : std::string("null"));
        out += ", \"text\": ";
        AppendJsonString(out, warning.text);
        out += "}";
    }
    out += "]}\n";
    return out;
}
