// What a screen reader is told about a window that draws its own progress bar:
// a name saying what is happening, the role of a progress bar, and the
// percentage the bar shows, announced as it changes. Microsoft Active
// Accessibility on Windows, ATK (read through AT-SPI) on Linux.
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

// Answers at once whatever screen readers have asked about an AccessibleProgress
// since the last call, and returns. The program waits on the network on its one
// thread, where the questions are answered: every long wait calls this between
// short slices, so that a person who cannot see the screen hears what the
// program does while it waits. Without an AccessibleProgress it does nothing.
void AnswerScreenReaders();

}  // namespace platform
