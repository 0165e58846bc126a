// The program's one way of telling the user something.
#pragma once

#include <string>

// Closes the splash window, then shows a modal "Message" box with an OK button
// and returns once the user has closed it.
void ShowMessage(const std::wstring& text);
