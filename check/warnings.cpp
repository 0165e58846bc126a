/*
 * Finds the lines of an update-info file that the INI reader takes otherwise than a person would,
 * and sizes that come near a cap. UpdateInfoWarnings rebuilds the text as the reader gets it, cuts
 * it into lines and runs them through a chain of checks that share one Collector. Names are
 * matched in two ways: exactly, as the reader does, and loosely, to guess what the writer meant; a
 * loose match without an exact one is what earns a warning. ReadKeyLines warns of repeated keys
 * and also hands ValueWarnings the lines whose values count, as pointers into the vector of lines,
 * which must outlive them. The warnings come out sorted by line, those without a line first.
 */
#include "check/warnings.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/encoding.h"
#include "check/inilines.h"
#include "check/readings.h"
#include "check/words.h"
#include "platform/initext.h"
#include "update/product.h"
#include "update/tempinicopy.h"
#include "update/updatefetch.h"
#include "utilities/mfc/stdstring.h"
#include "utilities/text.h"
#include "utilities/url.h"

namespace {

std::wstring Section(const std::wstring& name) {
    return name.empty() ? std::wstring(L"before any section") : L"in [" + name + L"]";
}

// The keys of [SETUP] the program reads, and names a person may write for them.
struct ReadKey {
    const wchar_t* name;
    // Holds spellings too far from the name for the edit count to catch: "version" is six edits
    // from "versionnumber", where two are allowed.
    std::vector<std::wstring> alsoMeant;  // folded (Folded below)
};

// The order is tied to the index constants below. Other spellings must be written already folded
// (lower case, no blanks or "_", "-", "."), because LooksLike compares them as they stand with a
// folded name.
const ReadKey kReadKeys[] = {
    {L"Update file", {L"file", L"filename", L"setup", L"setupfile", L"setupfilename", L"updatefilename"}},
    {L"VersionNumber", {L"version", L"versionno", L"versionnum", L"setupversion"}},
    {L"MinimumOS",
     {L"minos", L"os", L"minimumosversion", L"minimumsystem", L"minimumwindows", L"minwindows", L"minimumversion"}},
};
constexpr size_t kUpdateFile = 0;
constexpr size_t kVersionNumber = 1;
constexpr size_t kMinimumOS = 2;
const wchar_t kSetupSection[] = L"SETUP";

// A name as a person sees it: letter case, blanks, "_", "-" and "." aside.
std::wstring Folded(const std::wstring& name) {
    // "Update_File." becomes "updatefile". A name made only of the dropped characters becomes
    // empty, which callers test for.
    std::wstring folded;
    for (const wchar_t c : name) {
        if (c == L' ' || c == L'\t' || c == L'_' || c == L'-' || c == L'.') continue;
        folded += base::AsciiLower(c);
    }
    return folded;
}

// Edits (a character added, dropped, changed, or two swapped) from one text to the other.
size_t EditDistance(const std::wstring& a, const std::wstring& b) {
    // d[i][j] is the number of edits between the first i characters of a and the first j of b, so
    // row 0 and column 0 are plain additions and drops. The table has (a + 1) * (b + 1) cells;
    // LooksLike compares the lengths first, which keeps it small.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Counts two swapped neighbours as one edit instead of two changes. From "setpu" to
            // "setup", d[5][5] is first 2, then d[3][3] + 1 = 1. The tests on i and j keep the
            // indexes from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Whether a person writing `name` most likely meant `meant` (and wrote it otherwise).
bool LooksLike(const std::wstring& name, const std::wstring& meant, const std::vector<std::wstring>& alsoMeant = {}) {
    const std::wstring folded = Folded(name);
    if (folded.empty()) return false;
    const std::wstring target = Folded(meant);
    // Equal when folded still counts as a likeness, as with "Version Number" for "VersionNumber".
    // Callers test for an exact match beforehand, so what arrives here is a name the reader does
    // not take.
    if (folded == target) return true;
    if (std::find(alsoMeant.begin(), alsoMeant.end(), folded) != alsoMeant.end()) return true;
    // One slip in a short name, two in a long one.
    const size_t slips = target.size() >= 8 ? 2 : 1;
    // The difference in length is the least number of edits possible, so a larger one settles it
    // without the table. Written as sums because the sizes are unsigned and a difference could
    // wrap. For "setup" one slip is allowed: "set" fails here, as 3 + 1 < 5.
    if (folded.size() > target.size() + slips || folded.size() + slips < target.size()) return false;
    return EditDistance(folded, target) <= slips;
}

// Which read key a name is, or looks like; none for any other.
struct KeyMatch {
    // Index into kReadKeys.
    size_t key;
    // True if the reader itself takes the name as this key; false marks a guess, good for warnings
    // but not for choosing a value.
    bool exact;
};

// Tries all keys exactly before any loosely, so that a name the reader takes is not mistaken for a
// slip of another key. "Version No" matches nothing exactly, folds to "versionno", and gives key 1
// with exact false.
std::optional<KeyMatch> MatchReadKey(const std::wstring& name) {
    for (size_t i = 0; i < std::size(kReadKeys); ++i)
        if (SameIniName(name, kReadKeys[i].name)) return KeyMatch{i, true};
    // "MacUpdate file" and its kin belong to the macOS edition, and are meant as written.
    if (Folded(name).rfind(L"mac", 0) == 0) return std::nullopt;
    // The first key in table order that the name resembles is taken.
    for (size_t i = 0; i < std::size(kReadKeys); ++i)
        if (LooksLike(name, kReadKeys[i].name, kReadKeys[i].alsoMeant)) return KeyMatch{i, false};
    return std::nullopt;
}

bool IsSetupSection(const std::wstring& section) { return SameIniName(section, kSetupSection); }
// Leaves out the exact name, so "[Set-up]" is a likeness and "[setup]" is not.
bool LooksLikeSetupSection(const std::wstring& section) {
    return !IsSetupSection(section) && LooksLike(section, kSetupSection);
}

// Gathers the warnings of all checks in the order they run. Take empties it, so it is called once,
// at the end.
class Collector {
public:
    void Add(const std::string& code, std::optional<size_t> line, std::wstring text) {
        m_warnings.push_back({code, line, std::move(text)});
    }
    void Add(std::vector<CheckWarning> warnings) {
        for (CheckWarning& warning : warnings) m_warnings.push_back(std::move(warning));
    }
    std::vector<CheckWarning> Take() {
        // Line numbers start at 1, so a warning without a line, counted as 0, comes first. The
        // stable sort keeps warnings for the same line in the order the checks raised them.
        std::stable_sort(m_warnings.begin(), m_warnings.end(), [](const CheckWarning& a, const CheckWarning& b) {
            return a.line.value_or(0) < b.line.value_or(0);
        });
        // A member is not moved from on return by itself; without std::move the list would be
        // copied.
        return std::move(m_warnings);
    }

private:
    std::vector<CheckWarning> m_warnings;
};

// Lines whose characters the program reads as others: a byte-order mark, and
// characters the temporary copy keeps only the low byte of.
void CharacterWarnings(const std::wstring& text, const std::vector<IniLine>& read, Collector& out) {
    const std::vector<std::wstring> written = SplitIniLines(text);
    // The first line's kind decides the wording: a section header is still recognised behind the
    // mark, while anything else there is read with the extra character.
    if (!text.empty() && text[0] == 0xFEFF) {
        out.Add("byte-order-mark", 1,
                L"The file begins with a UTF-8 byte-order mark, which the program reads as the character \"\u00FF\" "
                L"at the start of line 1: " +
                    (read.empty() || read[0].kind != IniLineKind::kSection
                         ? std::wstring(L"what stands there (" + Quoted(written.empty() ? L"" : written[0].substr(1)) +
                                        L") is not read as written.")
                         : std::wstring(L"the line still reads as written.")));
    }
    // U+010A, for one, keeps the byte 0A, a line feed, and so splits its line in two. From there
    // on the lines no longer pair up, and comparing them by index would report false changes or
    // run past the shorter list; so only the first differing line is reported.
    if (written.size() != read.size()) {
        size_t line = 0;
        while (line < written.size() && line < read.size() && written[line] == read[line].text) ++line;
        out.Add("line-ends-changed", line + 1,
                L"A character on this line keeps only its low byte in the program's copy of the file, which makes a "
                L"line end of it: from here on the program reads other lines than the file holds.");
        return;
    }
    for (size_t i = 0; i < read.size(); ++i) {
        // A changed character matters only in a section header or in the entry of a key that is
        // read or looks like one; in other lines it changes nothing the program takes.
        const bool relevant =
            read[i].kind == IniLineKind::kSection || (read[i].kind == IniLineKind::kEntry && MatchReadKey(read[i].key));
        if (!relevant || written[i] == read[i].text) continue;
        if (i == 0 && !text.empty() && text[0] == 0xFEFF && written[0].substr(1) == read[0].text.substr(1)) continue;
        out.Add("characters-changed", i + 1,
                L"The program reads this line as " + Quoted(read[i].text) + L", not " + Quoted(written[i]) +
                    L": a character above U+00FF keeps only its low byte in its copy of the file.");
    }
}

// Sections and keys that are near what the program reads, but not it.
void NameWarnings(const std::vector<IniLine>& lines, Collector& out) {
    for (const IniLine& line : lines) {
        switch (line.kind) {
            case IniLineKind::kSection:
                // This one warning stands for the whole section: exact keys under such a header
                // get no key-outside-setup warning of their own below.
                if (LooksLikeSetupSection(line.section))
                    out.Add("section-not-read", line.number,
                            L"[" + line.section +
                                L"] is not [SETUP] as the program matches section names (letter case "
                                L"aside, nothing else): it reads none of the keys under it.");
                break;
            case IniLineKind::kBadSection:
                if (Folded(line.text).find(L"setup") != std::wstring::npos)
                    out.Add("section-not-read", line.number,
                            Quoted(line.text) +
                                L" has no closing \"]\": the program skips the line, and the keys "
                                L"after it stand in the section before it.");
                break;
            case IniLineKind::kNoEquals: {
                // Guesses the key by cutting at the first character that may stand where "="
                // should: "VersionNumber: 1.2" gives "VersionNumber". If none is found, the whole
                // line is the name.
                const std::wstring name = line.text.substr(0, line.text.find_first_of(L":; \t"));
                // When the line begins with one of those characters the cut leaves nothing, and
                // the whole line is matched instead: ": VersionNumber" is one edit away and still
                // found.
                if (MatchReadKey(Folded(name).empty() ? line.text : name))
                    out.Add("line-not-read", line.number,
                            Quoted(line.text) + L" has no \"=\": the program skips the line.");
                break;
            }
            case IniLineKind::kEntry: {
                const std::optional<KeyMatch> match = MatchReadKey(line.key);
                if (!match) break;
                const std::wstring name = kReadKeys[match->key].name;
                // A near miss is reported in [SETUP] or before any section; in other sections a
                // similar name may be meant for something else and is left alone. An exact name is
                // reported in the opposite case, where it stands outside [SETUP].
                if (!match->exact && (IsSetupSection(line.section) || line.section.empty()))
                    out.Add("key-not-read", line.number,
                            Quoted(line.key) + L" is not " + Quoted(name) +
                                L" as the program matches key names (letter case aside, the blanks at its end "
                                L"dropped): it does not read this line as " +
                                Quoted(name) + L".");
                else if (match->exact && !IsSetupSection(line.section) && !LooksLikeSetupSection(line.section))
                    out.Add("key-outside-setup", line.number,
                            Quoted(name) + L" stands " + Section(line.section) +
                                L": the program reads it only in [SETUP], and not from this line.");
                break;
            }
            case IniLineKind::kSkipped:
                break;
        }
    }
}

// The lines of [SETUP] the program takes each read key from: the last of each.
std::map<size_t, const IniLine*> ReadKeyLines(const std::vector<IniLine>& lines, Collector& out) {
    std::map<size_t, const IniLine*> last;
    for (const IniLine& line : lines) {
        if (line.kind != IniLineKind::kEntry || !IsSetupSection(line.section)) continue;
        const std::optional<KeyMatch> match = MatchReadKey(line.key);
        if (!match || !match->exact) continue;
        last[match->key] = &line;
    }
    // A second pass is needed because the line that counts is known only after all have been seen.
    for (const IniLine& line : lines) {
        if (line.kind != IniLineKind::kEntry || !IsSetupSection(line.section)) continue;
        const std::optional<KeyMatch> match = MatchReadKey(line.key);
        if (!match || !match->exact) continue;
        // The first pass used the same conditions, so the entry exists and [] does not insert a
        // null pointer.
        const IniLine* taken = last[match->key];
        // Skips the line taken itself, and a repetition with the same value, which changes nothing
        // for customers.
        if (taken == &line || taken->value == line.value) continue;
        out.Add("key-repeated", line.number,
                Quoted(kReadKeys[match->key].name) + L" is given again on line " + std::to_wstring(taken->number) +
                    L": the program reads the later value " + Quoted(taken->value) + L", not " + Quoted(line.value) +
                    L".");
    }
    return last;
}

bool HoldsInlineComment(const std::wstring& value) {
    for (size_t i = 1; i < value.size(); ++i)
        if ((value[i] == L';' || value[i] == L'#') && base::IsCSpace(value[i - 1])) return true;
    return false;
}

// The setup's file name: what the browser is given for it, and what the box tells customers to run.
void SetupNameWarnings(const IniLine& line, const UpdateInfoReading& reading, Collector& out) {
    CStdStr<wchar_t> trimmed(line.value);
    trimmed.Trim();
    const std::wstring name = trimmed;
    if (name.empty()) return;
    const std::wstring encoded = EncodeURLForBrowser(name);
    // The test of the size keeps a lone quote from counting as a pair, and keeps size() - 2 from
    // wrapping.
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
        out.Add("setup-name-quoted", line.number,
                L"The quotes around " + Quoted(name.substr(1, name.size() - 2)) +
                    L" are part of the name: the browser asks the server for " + Quoted(encoded) + L".");
    // For "setup#2.exe" the warning says that the server is asked for "setup".
    if (name.find_first_of(L"?#") != std::wstring::npos)
        out.Add("setup-name-cut", line.number,
                L"The setup's name " + Quoted(name) + L" holds \"" + name.substr(name.find_first_of(L"?#"), 1) +
                    L"\", where a browser ends the file's path: it asks the server for " +
                    Quoted(name.substr(0, name.find_first_of(L"?#"))) + L".");
    // Written as i + 2 < size() so that both hex digits are in range and a name shorter than three
    // characters skips the loop without wrapping. Only the first escape is reported.
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        if (name[i] == L'%' && base::IsHexDigit(name[i + 1]) && base::IsHexDigit(name[i + 2])) {
            out.Add("setup-name-escape", line.number,
                    L"The setup's name " + Quoted(name) + L" holds the escape " + Quoted(name.substr(i, 3)) +
                        L", which the browser decodes: the server is asked for the character it stands for.");
            break;
        }
    }
    if (name.find_first_of(L"/\\") != std::wstring::npos)
        out.Add("setup-name-folder", line.number,
                L"The setup's name " + Quoted(name) +
                    L" names a folder: the browser looks for the setup there, not beside the update-info file.");
    // Said only if the parse made a browser URL; without one the browser is given no name at all.
    if (encoded != name && !reading.browserUrl.empty())
        out.Add("setup-name-encoded", line.number,
                L"The browser is given the setup's name as " + Quoted(encoded) +
                    L": the server must hold the file under the name " + Quoted(name) + L".");
    // Compared by the rule for INI names, so a difference in letter case alone raises nothing.
    if (!SameIniName(name, g_setupFileName))
        out.Add("setup-name-not-in-box", line.number,
                L"The box tells customers to run the " + g_setupFileName + L", but the file the browser downloads is " +
                    Quoted(name) + L".");
}

void ValueWarnings(const std::map<size_t, const IniLine*>& taken, const UpdateInfoReading* reading, Collector& out) {
    // A comment after a number is not read as part of it; one after the setup's name is.
    if (auto it = taken.find(kUpdateFile); it != taken.end() && HoldsInlineComment(it->second->value))
        out.Add("value-inline-comment", it->second->number,
                L"The program takes " + Quoted(it->second->value) +
                    L" whole as the setup's name: a \";\" or \"#\" after a value starts no comment.");
    // An empty version is passed on to be judged, but an empty minimum below is not: it sets no
    // minimum, and every system may install the setup.
    if (auto it = taken.find(kVersionNumber); it != taken.end())
        out.Add(VersionWarnings(it->second->value, VersionRole::kOffered, it->second->number));
    if (auto it = taken.find(kMinimumOS); it != taken.end() && !it->second->value.empty())
        out.Add(MinimumOSWarnings(it->second->value, it->second->number));
    // Comes last and needs the parse's result, which is null where the parse did not run; the
    // other checks do without it.
    if (auto it = taken.find(kUpdateFile); it != taken.end() && reading) SetupNameWarnings(*it->second, *reading, out);
}

// Completes NearCapWarning's sentence, as the text after "a little more, and".
const wchar_t kInfoNotFound[] = L"every customer is told \"Update info file not found!\"";

void CapWarnings(const std::wstring& readerText, size_t bytes, Collector& out) {
    // The lines and slashes are measured in the text the reader gets, but the size is checked by
    // the bytes that came, which can differ from the copy. Only the nesting warning can point to a
    // line.
    const platform::IniTextCost cost = platform::MeasureIniText(readerText.data(), readerText.size());
    for (std::optional<CheckWarning> warning :
         {NearCapWarning("near-size-cap", std::nullopt, bytes, kUpdateInfoMaxBytes,
                         L"The file has " + std::to_wstring(bytes) + L" bytes", kInfoNotFound),
          NearCapWarning("near-line-cap", std::nullopt, cost.items, platform::kIniMaxItems,
                         L"The file's lines, entries and sections come to " + std::to_wstring(cost.items),
                         kInfoNotFound),
          NearCapWarning("near-nesting-cap", cost.mostSlashesLine, cost.mostSlashes, platform::kIniMaxNesting,
                         L"This line holds " + std::to_wstring(cost.mostSlashes) + L" \"/\"", kInfoNotFound)})
        if (warning) out.Add(std::vector<CheckWarning>{std::move(*warning)});
}

}  // namespace

std::vector<CheckWarning> UpdateInfoWarnings(const std::wstring& text, size_t bytes, const UpdateInfoReading* reading) {
    Collector out;
    // The text as the program's INI reader gets it, from the copy it writes.
    const std::wstring readerText = WideFromDetected(TempIniBytes(text));
    const std::vector<IniLine> lines = ReadIniLines(readerText);
    CharacterWarnings(text, lines, out);
    NameWarnings(lines, out);
    // ReadKeyLines runs first, so its warnings of repeated keys come before those about values on
    // the same line. `lines` is a local that lives until the return, which keeps the map's
    // pointers good.
    ValueWarnings(ReadKeyLines(lines, out), reading, out);
    CapWarnings(readerText, bytes, out);
    return out.Take();
}

std::optional<CheckWarning> NearCapWarning(const std::string& code, std::optional<size_t> line, size_t value,
                                           size_t cap, const std::wstring& what, const std::wstring& past) {
    // Both ends belong to the band: with a cap of 1000, values from 900 to 1000 warn, 899 and 1001
    // do not. The division drops the remainder, so with a cap below 10 only the cap itself warns.
    if (value < cap - cap / 10 || value > cap) return std::nullopt;
    return CheckWarning{
        code, line,
        what + L", near the " + std::to_wstring(cap) + L" the program takes: a little more, and " + past + L"."};
}
