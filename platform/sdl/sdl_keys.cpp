/*
 * Translates between SDL's key and button codes and the terms of platform/common. It also goes the
 * other way, from an X keysym and its character to the SDL key code SDL would give. Each function
 * is a pure table or arithmetic mapping with no shared state, and they can be called in any order.
 */
#include "sdl_keys.h"

namespace sdlkeys {

keys::Key KeyOf(SDL_Scancode scancode) {
    using keys::Key;
    // SDL's letter scan codes are contiguous, so the offset picks the letter: SDL_SCANCODE_C is A
    // plus 2, giving 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return keys::Letter(char('A' + (scancode - SDL_SCANCODE_A)));
    // SDL runs the digits 1 to 9 then 0, on the main block and the keypad.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return keys::Digit(1 + (scancode - SDL_SCANCODE_1));
    // The same offset scheme gives the keypad digits: SDL_SCANCODE_KP_3 gives Numpad(3).
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return keys::Numpad(1 + (scancode - SDL_SCANCODE_KP_1));
    // SDL_SCANCODE_F12 is F1 plus 11, giving Function(12).
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return keys::Function(1 + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
    // The zeros come after the nines in SDL's order, so the ranges above miss them and they are
    // matched here.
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
    // Keys with no name in platform/common, including Delete and the right Shift's neighbours, all
    // become Other.
    default: return Key::Other;
    }
}

uint32_t CharacterOf(SDL_Keycode keycode) {
    // Key codes with the scancode bit set are SDL's codes for keys that type nothing; those and
    // negative codes give 0, and any other code is the character itself, so SDLK_a gives 'a'.
    return (keycode & SDLK_SCANCODE_MASK) || keycode < 0 ? 0 : uint32_t(keycode);
}

// Keysyms for keys without a character are matched first; only then does the character decide.
SDL_Keycode KeyOfKeysym(uint32_t keysym, uint32_t character) {
    // X keysyms, from X11's keysymdef.h.
    if (keysym >= 0xffbe && keysym <= 0xffc9) return SDLK_F1 + SDL_Keycode(keysym - 0xffbe);    // F1 to F12
    if (keysym >= 0xffb1 && keysym <= 0xffb9) return SDLK_KP_1 + SDL_Keycode(keysym - 0xffb1);  // KP_1 to KP_9
    switch (keysym) {
    case 0xff1b: return SDLK_ESCAPE;
    case 0xff0d: return SDLK_RETURN;
    case 0xff8d: return SDLK_KP_ENTER;
    case 0xff08: return SDLK_BACKSPACE;
    case 0xff09: return SDLK_TAB;
    case 0xffff: return SDLK_DELETE;
    case 0xff51: return SDLK_LEFT;
    case 0xff52: return SDLK_UP;
    case 0xff53: return SDLK_RIGHT;
    case 0xff54: return SDLK_DOWN;
    case 0xffb0: return SDLK_KP_0;
    case 0xffe1: return SDLK_LSHIFT;
    case 0xffe2: return SDLK_RSHIFT;
    case 0xffe3: return SDLK_LCTRL;
    case 0xffe4: return SDLK_RCTRL;
    case 0xffe9: return SDLK_LALT;
    case 0xffea:                    // Alt_R
    case 0xfe03: return SDLK_RALT;  // ISO_Level3_Shift (AltGr)
    default: break;
    }
    // Control characters and DEL stand for no key here, so they give 0.
    if (character < 0x20 || character == 0x7f) return 0;
    // Unshifted: A to Z and the Latin-1 capitals but the multiplication sign.
    if ((character >= 'A' && character <= 'Z') || (character >= 0xc0 && character <= 0xde && character != 0xd7))
        character += 0x20;
    // Upper case is folded to the unshifted code: 'Q' (0x51) plus 0x20 gives 'q' (0x71), and
    // Latin-1 capital 0xc9 gives 0xe9.
    return SDL_Keycode(character);
}

// Shift and other modifiers are left out; only the four Ctrl and Alt bits are carried over.
unsigned ModifiersOf(Uint16 kmod) {
    unsigned mods = 0;
    if (kmod & KMOD_LCTRL) mods |= keys::ModLeftCtrl;
    if (kmod & KMOD_RCTRL) mods |= keys::ModRightCtrl;
    if (kmod & KMOD_LALT) mods |= keys::ModLeftAlt;
    if (kmod & KMOD_RALT) mods |= keys::ModRightAlt;
    return mods;
}

// Only the left, middle and right buttons are carried over; any other button bits in `state` are
// dropped.
unsigned ButtonsOf(Uint32 state) {
    unsigned buttons = 0;
    if (state & SDL_BUTTON_LMASK) buttons |= keys::ButtonLeft;
    if (state & SDL_BUTTON_MMASK) buttons |= keys::ButtonMiddle;
    if (state & SDL_BUTTON_RMASK) buttons |= keys::ButtonRight;
    return buttons;
}

}  // namespace sdlkeys
