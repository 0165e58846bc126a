/*
 * Combines a system probe cached for the life of the process with an atomic override that each
 * query consults first.
 */
#include "utilities/wine.h"

#include <atomic>

#include "platform/osversion.h"

namespace {

// What IsRunningOnWine answers: the system's answer, or one a test fixed.
enum class WineAnswer { kSystem, kYes, kNo };

std::atomic<WineAnswer> g_wineAnswer{WineAnswer::kSystem};

}  // namespace

bool IsRunningOnWine() {
    switch (g_wineAnswer.load()) {
        case WineAnswer::kYes:
            return true;
        case WineAnswer::kNo:
            return false;
        case WineAnswer::kSystem:
            break;
    }
    // Initialised on the first call that finds no override, so a fixed answer neither runs the
    // probe nor changes its cached result.
    static const bool answer = platform::HasWineVersionExport();
    return answer;
}

void OverrideRunningOnWine(std::optional<bool> answer) {
    // Emptiness is tested first because dereferencing an empty optional is undefined.
    g_wineAnswer.store(!answer ? WineAnswer::kSystem : *answer ? WineAnswer::kYes : WineAnswer::kNo);
}
