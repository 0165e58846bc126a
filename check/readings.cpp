/*
 * Explains in sentences how a version text and a minimum-OS text are read, and where that reading
 * parts from a person's. The program's own functions (ReadVersionNumber, ParseOSMinimum,
 * SystemMeetsMinimum) supply its reading; the code here takes the same text a second way, as
 * separate fields, and warns where the two disagree. Who is affected is found by trial: one-digit
 * minors and a table of Windows releases are put through those same functions. The calls share no
 * changing state, and a warning carries the line number its caller passed in.
 */
#include "check/readings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

#include "base/encoding.h"
#include "check/words.h"
#include "update/versionnumber.h"
#include "utilities/mfc/stdstring.h"

namespace {

std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && base::IsCSpace(text[first])) ++first;
    while (last > first && base::IsCSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The leading "1.22.3" of a text: its fields, and where it ends.
struct DottedNumber {
    std::vector<std::wstring> fields;
    size_t end = 0;
};

DottedNumber LeadingDottedNumber(const std::wstring& text) {
    DottedNumber number;
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) {
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        number.fields.push_back(text.substr(start, i - start));
        number.end = i;
        // A point counts when a digit follows it, so "5.1.2b" gives 5, 1 and 2 with end 5, "5.1."
        // stops after the 1, and ".5" gives no field.
        if (i + 1 < text.size() && text[i] == L'.' && IsDigit(text[i + 1]))
            ++i;
        else
            break;
    }
    return number;
}

// Expects digits alone; the callers cut or test the field first.
long long FieldValue(const std::wstring& digits) {
    const wchar_t* p = digits.data();
    return base::ReadDecimalDigits(p, p + digits.size());
}

// "5.1 to 5.9", "5.1", from the minor numbers (one digit each) that `major` takes.
std::wstring MinorRange(const std::wstring& major, int first, int last) {
    const std::wstring from = major + L"." + std::to_wstring(first);
    if (first == last) return from;
    return from + L" to " + major + L"." + std::to_wstring(last);
}

CheckWarning Warning(VersionRole role, const std::string& code, std::optional<size_t> line, std::wstring text) {
    // The role goes into the code: "minor-digits" comes out as version-minor-digits or
    // installed-version-minor-digits.
    const std::string prefix = role == VersionRole::kOffered ? "version-" : "installed-version-";
    return {prefix + code, line, std::move(text)};
}

std::wstring Subject(VersionRole role, const std::wstring& text) {
    return (role == VersionRole::kOffered ? L"VersionNumber " : L"The installed version ") + Quoted(text);
}

// A text a person reads as version major.minor with a minor of more than one
// digit: the decimal reading takes the minor as a fraction, which orders it
// otherwise against versions with one-digit minors.
std::optional<CheckWarning> MinorDigitsWarning(const std::wstring& text, const DottedNumber& number, double value,
                                               VersionRole role, std::optional<size_t> line) {
    if (number.fields.size() < 2 || number.fields[1].size() < 2) return std::nullopt;
    const std::wstring& major = number.fields[0];
    const long long minor = FieldValue(number.fields[1]);
    // The one-digit minors whose order against this one the reading turns round.
    int first = -1;
    int last = -1;
    // For an offered "5.10", read as 5.1, k from 1 to 9 is turned, since an offer equal to the
    // installed version is not newer. For an installed "5.10" an equal offer is no wrong offer, so
    // the turned ones are 5.2 to 5.9. The readings rise with k and k stays below the minor, so the
    // turned ones lie side by side, and first and last describe them all.
    for (int k = 0; k <= 9; ++k) {
        const double other = ReadVersionNumber(major + L"." + std::to_wstring(k));
        const bool turned = role == VersionRole::kOffered ? k < minor && other >= value : k < minor && other > value;
        if (!turned) continue;
        if (first < 0) first = k;
        last = k;
    }
    // "5.95" comes after 5.9 in either reading, so nothing is turned and there is no warning.
    if (first < 0) return std::nullopt;
    const std::wstring reading = L" is compared as the decimal number " + VersionNumberText(value) + L", not as " +
                                 major + L" minor " + number.fields[1] + L": ";
    if (role == VersionRole::kOffered)
        return Warning(role, "minor-digits", line,
                       Subject(role, text) + reading + L"customers on " + MinorRange(major, first, last) +
                           L" are told they already have the latest version.");
    return Warning(role, "minor-digits", line,
                   Subject(role, text) + reading + L"a file offering " + MinorRange(major, first, last) +
                       L", an older release, offers it as newer.");
}

// The known releases a minimum is held against in the sentences.
struct Release {
    const wchar_t* name;
    SystemVersion system;
};

// The order, oldest first, matters: WhoMeets takes the first release that meets a minimum and
// calls the ones before it turned away. A release added here belongs at its place by number.
const Release kReleases[] = {
    {L"Windows XP SP3 (5.1)", {5, 1, 3, 64}},
    {L"Windows Vista SP2 (6.0)", {6, 0, 2, 64}},
    {L"Windows 7 without a service pack (6.1)", {6, 1, 0, 64}},
    {L"Windows 7 SP1 (6.1)", {6, 1, 1, 64}},
    {L"Windows 8 (6.2)", {6, 2, 0, 64}},
    {L"Windows 8.1 (6.3)", {6, 3, 0, 64}},
    {L"Windows 10 and 11 (10.0)", {10, 0, 0, 64}},
};

std::wstring JoinedNames(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names give "A, B and C", two give "A and B".
        if (i) out += i + 1 == names.size() ? L" and " : L", ";
        out += names[i];
    }
    return out;
}

// The minimum as a person reads it: numbers apart at commas and points, each
// field digits alone; nothing when a field is anything else.
std::optional<OSMinimum> PersonsMinimum(const std::wstring& text) {
    std::vector<long long> numbers;
    std::wstring field;
    // The added comma closes the last field. An empty text thus becomes one empty field and leaves
    // the whole minimum at its defaults.
    const std::wstring all = text + L",";
    for (const wchar_t c : all) {
        if (c != L',' && c != L'.') {
            field += c;
            continue;
        }
        const std::wstring trimmed = Trimmed(field);
        field.clear();
        // The -1 holds the place of an empty field, so the ones after it keep their position. An
        // empty fifth field is not let through here, and the count after the loop then refuses the
        // text.
        if (trimmed.empty() && numbers.size() < 4) {
            numbers.push_back(-1);  // the default
            continue;
        }
        for (const wchar_t d : trimmed)
            if (!IsDigit(d)) return std::nullopt;
        // Length is tested first, so FieldValue never gets more than five digits here. The 65535
        // limit makes the value fit the 16-bit fields below.
        if (trimmed.size() > 5 || FieldValue(trimmed) > 65535) return std::nullopt;
        numbers.push_back(FieldValue(trimmed));
    }
    if (numbers.size() > 4) return std::nullopt;
    OSMinimum minimum;
    // The pointers stand in the order the fields are written in the text; a -1 leaves that field's
    // default.
    uint16_t* fields[] = {&minimum.major, &minimum.minor, &minimum.servicePack, &minimum.bits};
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] >= 0) *fields[i] = static_cast<uint16_t>(numbers[i]);
    return minimum;
}

// Which of the known releases meet a minimum, said as customers meet it.
std::wstring WhoMeets(const OSMinimum& minimum) {
    // The first release to meet the minimum splits the table: with a minimum of 6.2 that is
    // Windows 8, and the sentence speaks of the releases before it. If the first entry meets it,
    // nobody is turned away.
    for (size_t i = 0; i < std::size(kReleases); ++i) {
        if (!SystemMeetsMinimum(kReleases[i].system, minimum)) continue;
        if (i == 0) return L"every customer's Windows meets it";
        return std::wstring(L"customers on releases before ") + kReleases[i].name + L" are told to upgrade their OS";
    }
    return L"no customer's Windows meets it, and every one is told to upgrade their OS";
}

bool SameMinimum(const OSMinimum& a, const OSMinimum& b) {
    return a.major == b.major && a.minor == b.minor && a.servicePack == b.servicePack && a.bits == b.bits;
}

}  // namespace

std::wstring VersionNumberText(double value) {
    if (std::isnan(value)) return L"NaN";
    if (std::isinf(value)) return value > 0 ? L"infinity" : L"minus infinity";
    char buffer[64];
    // This form writes the shortest digits that read back as the same double, so "5.10" shows as
    // 5.1. It adds no NUL; result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return BytesAsText(std::string(buffer, result.ptr));
}

std::wstring DescribeVersion(const std::wstring& text) {
    const std::wstring number = VersionNumberText(ReadVersionNumber(text));
    // "5.1" comes back alone, "5.10" quoted with "read as 5.1" after it.
    if (Trimmed(text) == number) return number;
    return Quoted(text) + L" (read as " + number + L")";
}

std::vector<CheckWarning> VersionWarnings(const std::wstring& text, VersionRole role, std::optional<size_t> line) {
    std::vector<CheckWarning> warnings;
    const std::wstring trimmed = Trimmed(text);
    if (trimmed.empty()) return warnings;
    const double value = ReadVersionNumber(text);
    const std::wstring reads = L" reads as " + VersionNumberText(value);
    const bool offered = role == VersionRole::kOffered;

    // This test comes first because a NaN is unequal to every number, itself included, and the
    // comparison with plain below would report it as an exponent or hexadecimal digits.
    if (std::isnan(value) || std::isinf(value)) {
        warnings.push_back(Warning(
            role, "special-number", line,
            Subject(role, text) + reads + L": " +
                (std::isnan(value) ? std::wstring(L"it is neither more nor less than any version, so no setup is "
                                                  L"ever offered where it stands.")
                 : offered         ? std::wstring(L"every customer is offered this setup, however new "
                                                  L"their version.")
                                   : std::wstring(L"no setup is ever newer."))));
        return warnings;
    }
    const DottedNumber number = LeadingDottedNumber(trimmed);
    if (number.fields.empty()) {
        const bool quoted = trimmed[0] == L'"' || trimmed[0] == L'\'';
        const bool sign = trimmed[0] == L'+' || trimmed[0] == L'-';
        if (sign) return warnings;  // a signed number reads as a person reads it
        warnings.push_back(
            Warning(role, "not-a-number", line,
                    Subject(role, text) + L" does not begin with a number" +
                        (quoted ? std::wstring(L" (the quotes are part of the value)") : std::wstring()) + L": it" +
                        reads + L", so " +
                        (offered ? std::wstring(L"no customer is offered this setup.")
                                 : std::wstring(L"every file offering a version above 0 counts as newer."))));
        return warnings;
    }
    // The number as its first two fields spell it: anything else the reading
    // took (an exponent, hexadecimal digits) makes another number of it.
    const std::wstring plain =
        number.fields.size() >= 2 ? number.fields[0] + L"." + number.fields[1] : number.fields[0];
    // "1e2" has the one leading field 1 but reads as 100. Past this return the value is that of
    // the first two fields, which the warnings below build on.
    if (ReadVersionNumber(plain) != value) {
        warnings.push_back(Warning(role, "special-number", line,
                                   Subject(role, text) + reads + L", not " +
                                       VersionNumberText(ReadVersionNumber(plain)) +
                                       L": the program reads it as one decimal number, exponent or hexadecimal "
                                       L"digits included."));
        return warnings;
    }
    // "5.1.2" reads as 5.1, so customers on 5.1 have a version equal to the one offered.
    if (number.fields.size() >= 3) {
        warnings.push_back(
            Warning(role, "extra-fields", line,
                    Subject(role, text) + reads + L": only the major and minor numbers count" +
                        (offered ? L" (installed versions are read as major.minor too), so customers on " + plain +
                                       L" are told they already have the latest version."
                                 : std::wstring(L"."))));
    }
    // These last warnings do not shut each other out: "5.10.2" gets both extra-fields and this
    // one.
    if (std::optional<CheckWarning> minor = MinorDigitsWarning(text, number, value, role, line))
        warnings.push_back(std::move(*minor));
    const std::wstring rest = trimmed.substr(number.end);
    static const std::wstring kSeparators = L",;:_-/";
    // The separator must have a digit right after it: "5,1" reads as 5 and is reported, "5.1-beta"
    // is not.
    if (rest.size() >= 2 && kSeparators.find(rest[0]) != std::wstring::npos && IsDigit(rest[1])) {
        warnings.push_back(Warning(role, "cut-short", line,
                                   Subject(role, text) + reads + L": the number ends at \"" + rest.substr(0, 1) +
                                       L"\", and what follows it is not read."));
    }
    return warnings;
}

std::wstring DescribeMinimum(const OSMinimum& minimum) {
    return std::to_wstring(minimum.major) + L"." + std::to_wstring(minimum.minor) + L" service pack " +
           std::to_wstring(minimum.servicePack) + L", " + std::to_wstring(minimum.bits) + L"-bit";
}

std::wstring DescribeSystem(const SystemVersion& system) {
    return std::to_wstring(system.major) + L"." + std::to_wstring(system.minor) + L" service pack " +
           std::to_wstring(system.servicePack) + L", " + std::to_wstring(system.bits) + L"-bit";
}

std::vector<CheckWarning> MinimumOSWarnings(const std::wstring& text, std::optional<size_t> line) {
    std::vector<CheckWarning> warnings;
    const OSMinimum minimum = ParseOSMinimum(text);
    const std::wstring subject = L"MinimumOS " + Quoted(text);
    const std::wstring asRead = L" reads as " + DescribeMinimum(minimum);

    for (int i = 0; i < 4; ++i) {
        const std::wstring field = GetStringField(text, i, ',');
        if (field.empty()) continue;
        const wchar_t* p = field.data();
        const wchar_t* const end = p + field.size();
        if (p < end && (*p == L'+' || *p == L'-')) ++p;
        // The sign is stepped over just to see whether a digit follows: "-x" is reported here,
        // "-1" goes on to the range test.
        if (p == end || !IsDigit(*p)) {
            warnings.push_back({"minimum-os-not-a-number", line,
                                subject + asRead + L": its field " + Quoted(field) +
                                    L" does not begin with a number and counts as 0, so " + WhoMeets(minimum) + L"."});
            continue;
        }
        // Reading starts again at the field's first character, so the sign counts this time.
        const wchar_t* q = field.data();
        const long long value = base::ReadSignedDecimal(q, end);
        // The fields are 16 bits wide: 65542 is 65536 + 6 and is kept as 6, and -1 becomes 65535.
        if (value < 0 || value > 65535)
            warnings.push_back({"minimum-os-wraps", line,
                                subject + asRead + L": its field " + Quoted(field) +
                                    L" is kept as its low 16 bits, not as written, so " + WhoMeets(minimum) + L"."});
    }
    if (minimum.bits > 64)
        warnings.push_back({"minimum-os-unmeetable", line,
                            subject + asRead +
                                L": no system has more than 64 bits, so no customer may install "
                                L"the setup; every one is told to upgrade their OS."});
    // Fields count from 0, so 4 is the fifth; a comma after the fourth leaves it empty and brings
    // no warning.
    if (!GetStringField(text, 4, ',').empty())
        warnings.push_back({"minimum-os-extra-fields", line,
                            subject + L" has more than four fields: the program reads only major, minor, service "
                                      L"pack and bits, and ignores the rest."});

    const std::optional<OSMinimum> meant = PersonsMinimum(text);
    // "6.1" shows how the two part: the program has one field there and reads 6 from it, while a
    // person has major 6 and minor 1.
    if (!meant || SameMinimum(*meant, minimum)) return warnings;
    std::vector<std::wstring> turnedAway;
    std::vector<std::wstring> letIn;
    for (const Release& release : kReleases) {
        const bool program = SystemMeetsMinimum(release.system, minimum);
        const bool person = SystemMeetsMinimum(release.system, *meant);
        // Releases that both readings judge alike are left out. If that leaves none, the customers
        // in the table see no difference and no warning is made.
        if (program == person) continue;
        (program ? letIn : turnedAway).push_back(release.name);
    }
    if (turnedAway.empty() && letIn.empty()) return warnings;
    std::wstring sentence = subject + asRead +
                            L" (each field is read up to its first character that is no digit), "
                            L"not as " +
                            DescribeMinimum(*meant) + L":";
    if (!turnedAway.empty())
        sentence += L" customers on " + JoinedNames(turnedAway) + L" are told to upgrade their OS;";
    if (!letIn.empty()) sentence += L" customers on " + JoinedNames(letIn) + L" are offered the setup;";
    // Both clauses end in a semicolon, and the last one becomes the full stop. The return above
    // makes sure there is a clause; without one the colon would be overwritten.
    sentence.back() = L'.';
    warnings.push_back({"minimum-os-misread", line, sentence});
    return warnings;
}
