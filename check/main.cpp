// vlqcheck: the maker's check program (check/check.h). A console program: it
// starts the toolkit's base alone, as the program starts it (no log, no
// assertion dialog), and the socket library, and prints what it found.
#include <wx/init.h>
#include <wx/log.h>

#include "check/check.h"
#include "check/report.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

constexpr int kUsageStatus = 2;

// What could not be done, on standard error, and the status that says so.
int Refused(const std::wstring& error, bool usage) {
    platform::WriteOutput(platform::OutputStream::kError,
                          "vlqcheck: " + Utf8(error) + (usage ? "\n(vlqcheck --help says how to run it)\n" : "\n"));
    return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    wxLog::SetLogLevel(wxLOG_FatalError);
    wxSetAssertHandler(nullptr);
    const std::optional<std::vector<std::wstring>> arguments = platform::ProgramArguments(argc, argv);
    if (!arguments) return Refused(L"an argument is not text in this system's spelling (UTF-8)", true);
    const ParsedOptions parsed = ParseCheckOptions(*arguments);
    if (parsed.outcome == OptionsOutcome::kHelp) {
        platform::WriteOutput(platform::OutputStream::kOut, Utf8(CheckUsage()));
        return 0;
    }
    if (parsed.outcome == OptionsOutcome::kUsageError) return Refused(parsed.error, true);

    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return Refused(L"the toolkit could not start", false);
    platform::SocketStartup();
    const CheckRun run = RunCheck(parsed.options);
    platform::SocketCleanup();
    if (!run.report) return Refused(run.error, false);
    const CheckReport& report = *run.report;
    platform::WriteOutput(platform::OutputStream::kOut,
                          parsed.options.json ? ReportAsJson(report) : ReportAsText(report));
    return CheckExitStatus(parsed.options, run);
}
