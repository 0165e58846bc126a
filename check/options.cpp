/*
 * Turns the command line into the options of a check, a wish for help, or one sentence saying what
 * is wrong. The arguments are taken in a single pass from left to right, and the first fault or
 * --help met ends it. Values are tested as they are read, so the options handed back hold values
 * that passed. Rules that tie two options together wait until the pass is over, which lets the
 * options come in any order.
 */
#include "check/options.h"

#include <wx/uri.h>

#include "base/encoding.h"
#include "utilities/url.h"

namespace {

// The longest version text taken: far beyond any real one.
constexpr size_t kMostVersionCharacters = 256;

// The outcome names stand here and again in the --expect error below, and must match those
// CheckOutcomeNamed takes.
const wchar_t kUsage[] =
    L"Usage:\n"
    L"  vlqcheck [--installed VERSION] [--os MAJOR.MINOR[.SP]] [--json] [--expect OUTCOME]\n"
    L"  vlqcheck --update-info FILE-or-URL --installed VERSION [--published-at URL]\n"
    L"           [--os MAJOR.MINOR[.SP]] [--json] [--expect OUTCOME]\n"
    L"\n"
    L"Walks the path VLQDownloader walks, without a window, a registry value or the\n"
    L"browser, and says what a customer would see and why.\n"
    L"\n"
    L"Without --update-info it asks the web service the program asks, reads the\n"
    L"installed product as the program reads it, and fetches and judges the\n"
    L"update-info file the service names. With --update-info it judges that file:\n"
    L"one read from disk, or fetched from the URL as the program fetches it.\n"
    L"\n"
    L"  --update-info FILE-or-URL  the update-info file to judge (an http or https URL is fetched)\n"
    L"  --installed VERSION        the installed product's version, as in \"5.1\" (\"0\": not installed)\n"
    L"  --published-at URL         where FILE will be published, which the setup's URL is made from\n"
    L"                             (default: its name in the download prefix this build pins, or at\n"
    L"                             http://localhost/ without one)\n"
    L"  --os MAJOR.MINOR[.SP]      the Windows version to judge for, as in 6.1.1 (default: this system's)\n"
    L"  --json                     print one JSON object in place of the text\n"
    L"  --expect OUTCOME           exit with 0 when the outcome is OUTCOME, with 1 otherwise\n"
    L"                             (newer-setup, already-latest, os-too-old, update-info-not-found,\n"
    L"                             connection-problem)\n"
    L"  --help                     print this text\n"
    L"\n"
    L"Exit status: 0 after a check (with --expect: when the outcome was the one expected),\n"
    L"1 when --expect named another outcome, 2 for a usage error or input that cannot be read.\n";

ParsedOptions UsageError(std::wstring error) { return {OptionsOutcome::kUsageError, {}, std::move(error)}; }

// A scheme, then "://": what a person writing a URL writes.
bool LooksLikeURL(const std::wstring& text) {
    const size_t colon = text.find(L"://");
    if (colon == std::wstring::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const wchar_t c = text[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!letter && !(i > 0 && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.'))) return false;
    }
    return true;
}

bool HasControlCharacter(const std::wstring& text) {
    for (const wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// "MAJOR.MINOR[.SP]", each from 0 to 65535.
std::optional<SystemVersion> ReadSystem(const std::wstring& text) {
    std::vector<long long> fields;
    size_t i = 0;
    // The loop also runs with i at the end of the text. So an empty text, or one ending in a point
    // such as "6.1.", meets a field without digits and is refused.
    while (i <= text.size()) {
        const size_t start = i;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') ++i;
        // Five digits are enough for 65535, and the cap keeps the value small before it is read.
        // "000006" is refused for its length.
        if (i == start || i - start > 5) return std::nullopt;
        const wchar_t* p = text.data() + start;
        const long long value = base::ReadDecimalDigits(p, text.data() + i);
        if (value > 65535) return std::nullopt;
        fields.push_back(value);
        if (i == text.size()) break;
        if (text[i] != L'.') return std::nullopt;
        ++i;
    }
    if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
    // "6.1.1" gives major 6, minor 1 and service pack 1; "6.1" gives service pack 0. The bits come
    // from the system the check runs on, as the option has no field for them.
    return SystemVersion{static_cast<uint32_t>(fields[0]), static_cast<uint32_t>(fields[1]),
                         static_cast<uint16_t>(fields.size() == 3 ? fields[2] : 0),
                         static_cast<uint16_t>(Is64BitOS() ? 64 : 32)};
}

}  // namespace

bool IsUsableWebURL(const std::wstring& url) {
    if (!IsWebURL(url) || HasControlCharacter(url) || url.find(L' ') != std::wstring::npos) return false;
    return !wxURI(url).GetServer().empty();
}

std::wstring CheckUsage() { return kUsage; }

ParsedOptions ParseCheckOptions(const std::vector<std::wstring>& arguments) {
    ParsedOptions parsed{OptionsOutcome::kCheck, {}, {}};
    CheckOptions& options = parsed.options;
    std::vector<std::wstring> seen;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::wstring name = arguments[i];
        std::optional<std::wstring> value;
        // The first "=" parts name from value, so a value may hold more of them. "--installed="
        // gives an empty value, which is not the same as none: the next argument is then left
        // alone.
        if (name.rfind(L"--", 0) == 0 && name.find(L'=') != std::wstring::npos) {
            value = name.substr(name.find(L'=') + 1);
            name = name.substr(0, name.find(L'='));
        }
        if (name == L"--help" || name == L"-h") return {OptionsOutcome::kHelp, {}, {}};
        const bool flag = name == L"--json";
        const bool known = flag || name == L"--update-info" || name == L"--installed" || name == L"--published-at" ||
                           name == L"--os" || name == L"--expect";
        if (!known)
            return UsageError(name.rfind(L"-", 0) == 0 ? L"unknown option " + name
                                                       : L"unexpected argument \"" + name + L"\"");
        // Names are compared after the value is cut off, so "--os 6.1 --os=6.2" counts as given
        // twice.
        for (const std::wstring& before : seen)
            if (before == name) return UsageError(name + L" is given twice");
        seen.push_back(name);
        if (flag) {
            if (value) return UsageError(name + L" takes no value");
            options.json = true;
            continue;
        }
        if (!value) {
            if (i + 1 == arguments.size()) return UsageError(name + L" needs a value");
            // The next argument is the value whatever it begins with, and moving i past it keeps
            // it from being read as an option.
            value = arguments[++i];
        }
        if (name == L"--update-info") {
            if (value->empty()) return UsageError(L"--update-info needs a file or an http or https URL");
            // The text's shape alone decides between a file and a URL; the disk is not asked.
            options.updateInfoIsUrl = LooksLikeURL(*value);
            if (options.updateInfoIsUrl && !IsUsableWebURL(*value))
                return UsageError(L"--update-info: \"" + *value + L"\" is no http or https URL naming a host");
            options.updateInfo = value;
        } else if (name == L"--installed") {
            // Length and control characters are the sole tests here; an empty version, or one that
            // is no number, passes.
            if (value->size() > kMostVersionCharacters || HasControlCharacter(*value))
                return UsageError(L"--installed takes a version as the program reads one, such as 5.1");
            options.installed = value;
        } else if (name == L"--published-at") {
            if (!IsUsableWebURL(*value))
                return UsageError(L"--published-at: \"" + *value + L"\" is no http or https URL naming a host");
            options.publishedAt = value;
        } else if (name == L"--os") {
            options.system = ReadSystem(*value);
            if (!options.system)
                return UsageError(
                    L"--os takes MAJOR.MINOR or MAJOR.MINOR.SP, each a number from 0 to 65535 "
                    L"(such as 6.1.1 for Windows 7 SP1), not \"" +
                    *value + L"\"");
        } else if (name == L"--expect") {
            options.expect = CheckOutcomeNamed(*value);
            if (!options.expect)
                return UsageError(
                    L"--expect takes newer-setup, already-latest, os-too-old, update-info-not-found "
                    L"or connection-problem, not \"" +
                    *value + L"\"");
        }
    }
    // Both checks need the whole command line, so they stand after the loop; inside it,
    // --update-info written before --installed would be refused.
    if (options.updateInfo && !options.installed)
        return UsageError(L"--update-info needs --installed VERSION: no product is read when a file is judged");
    // A URL given with --update-info already says where the file is, so a second address is
    // refused.
    if (options.publishedAt && (!options.updateInfo || options.updateInfoIsUrl))
        return UsageError(L"--published-at names where a FILE given with --update-info will be published");
    return parsed;
}
