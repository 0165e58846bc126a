/*
 * Turns the argument bytes into wide text and passes UTF-8 output unchanged to the standard
 * streams.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/posix/native_path.h"

namespace platform {

std::optional<std::vector<std::wstring>> ProgramArguments(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    // Index 0 is the program's name; without further arguments the result is an empty list, not
    // nullopt.
    for (int i = 1; i < argc; ++i) {
        // Arguments are spelt as file names are: UTF-8.
        std::optional<std::wstring> argument = WideFromNativePath(argv[i]);
        if (!argument) return std::nullopt;
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

void WriteOutput(OutputStream stream, const std::string& utf8) {
    std::FILE* const file = stream == OutputStream::kOut ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
}

}  // namespace platform
