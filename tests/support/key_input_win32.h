// A key going down or up, as SendInput takes it: what the rig types on
// Windows as a user would.
#pragma once

#include <windows.h>

namespace rig {

inline INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace rig
