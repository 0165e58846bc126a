// Whether the program runs under the Wine compatibility layer, which the
// temporary files' naming consults.
#pragma once

#include <optional>

// Asked of the system once per process.
bool IsRunningOnWine();

// For tests: fixes the answer of IsRunningOnWine; no value restores the real one.
void OverrideRunningOnWine(std::optional<bool> answer);
