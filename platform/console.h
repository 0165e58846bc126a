// A console program's side of the system: its arguments as the system hands
// them over, and its output, to a console or to whatever the stream goes to.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name, as text; nothing when one is not
// text (on POSIX, bytes that are not UTF-8).
std::optional<std::vector<std::wstring>> ProgramArguments(int argc, char** argv);

enum class OutputStream { kOut, kError };

// Writes UTF-8 text: a console is given it as characters, a file or a pipe as
// the bytes themselves.
void WriteOutput(OutputStream stream, const std::string& utf8);

}  // namespace platform
