// The screen saver's keys: a real key message and the keys held, as the
// program must get it. Plain types, so that it is tested without Windows.
#pragma once
#include <cstdint>

namespace gdikeys {

struct ProgramKey {
    bool post;         // a key message the program gets
    unsigned message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    unsigned virtualKey;
    intptr_t lParam;
    bool system;  // the window system sees it too (it said system key)
    bool down, repeat;
    unsigned mods;  // keys::Modifier bits held
};

// `held(vk)` tells whether a key is down as GetKeyState has it at this
// message. Only left Alt makes a system key for the program: right Alt is
// AltGr on the layouts that have it, and AltGr with a key is that key.
ProgramKey TranslateKey(unsigned message, uintptr_t wParam, intptr_t lParam, bool (*held)(unsigned vk));

}  // namespace gdikeys
