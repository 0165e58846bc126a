// The file class reports a failed write by throwing a CException by pointer.
#pragma once

#include <functional>
#include <memory>

#include "utilities/file.h"

namespace rig {

// Runs `action` and reports whether it threw a CException (by pointer, as CFile does).
inline bool ThrowsCException(const std::function<void()>& action) {
    try {
        action();
    } catch (CException* error) {
        std::unique_ptr<CException> owned(error);
        return true;
    }
    return false;
}

}  // namespace rig
