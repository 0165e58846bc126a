// What a screen reader is told about a window that draws its own progress bar:
// a name saying what is happening, the role of a progress bar, and the
// percentage the bar shows, announced as it changes. Microsoft Active
// Accessibility on Windows, ATK (read through AT-SPI) on Linux. While the
// program waits on the network, ServeWindows (waiting.h) answers the questions.
#pragma once

#include <memory>
#include <string>

class wxWindow;

namespace platform {

class AccessibleProgress {
public:
    // `window` shows the bar and outlives this object; `name` says what is happening.
    AccessibleProgress(wxWindow& window, const std::wstring& name);
    ~AccessibleProgress();
    AccessibleProgress(const AccessibleProgress&) = delete;
    AccessibleProgress& operator=(const AccessibleProgress&) = delete;

    void SetPercentage(int percentage);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
