// Templates with named placeholders, "{name}", as the Python rig writes them
// (str.format): the shared texts of rig/shared.py, and test tables that name
// the test hosts.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace rig {

// `text` with every "{name}" of `values` replaced.
template <class Char>
std::basic_string<Char> Fill(std::basic_string<Char> text,
                             std::initializer_list<std::pair<const char*, std::basic_string<Char>>> values) {
    for (const auto& [name, value] : values) {
        const std::string narrow = std::string("{") + name + "}";
        const std::basic_string<Char> placeholder(narrow.begin(), narrow.end());
        for (size_t at = text.find(placeholder); at != std::basic_string<Char>::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace rig
