#include "sdl_keys.h"

namespace sdlkeys {

keys::Key KeyOf(SDL_Scancode scancode) {
    using keys::Key;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return keys::Letter(char('A' + (scancode - SDL_SCANCODE_A)));
    // SDL runs the digits 1 to 9 then 0, on the main block and the keypad.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return keys::Digit(1 + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return keys::Numpad(1 + (scancode - SDL_SCANCODE_KP_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return keys::Function(1 + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Numpad0;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    // Under X, AltGr (ISO_Level3_Shift) and a plain right Alt are both this.
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Other;
    }
}

uint32_t CharacterOf(SDL_Keycode keycode) {
    return (keycode & SDLK_SCANCODE_MASK) || keycode < 0 ? 0 : uint32_t(keycode);
}

unsigned ModifiersOf(Uint16 kmod) {
    unsigned mods = 0;
    if (kmod & KMOD_LCTRL) mods |= keys::ModLeftCtrl;
    if (kmod & KMOD_RCTRL) mods |= keys::ModRightCtrl;
    if (kmod & KMOD_LALT) mods |= keys::ModLeftAlt;
    if (kmod & KMOD_RALT) mods |= keys::ModRightAlt;
    return mods;
}

unsigned ButtonsOf(Uint32 state) {
    unsigned buttons = 0;
    if (state & SDL_BUTTON_LMASK) buttons |= keys::ButtonLeft;
    if (state & SDL_BUTTON_MMASK) buttons |= keys::ButtonMiddle;
    if (state & SDL_BUTTON_RMASK) buttons |= keys::ButtonRight;
    return buttons;
}

}  // namespace sdlkeys
