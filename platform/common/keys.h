// Keys, modifiers and mouse buttons in our own terms, and the Windows
// messages they make. Each back end translates its own events (SDL's scan
// codes, the DOM's KeyboardEvent.code, Wayland's evdev codes) into these.
#pragma once
#include <cstdint>

namespace keys {

// A key by its place on the keyboard. Letters, digits, keypad digits and
// function keys run in order: KeyA + 1 is B, Digit0 + 7 is 7, F1 + 9 is F10.
enum class Key : uint8_t {
    None,
    Other,  // a key with no place named here; it may still type a letter
    KeyA,
    KeyZ = KeyA + 25,
    Digit0,
    Digit9 = Digit0 + 9,
    Numpad0,
    Numpad9 = Numpad0 + 9,
    F1,
    F12 = F1 + 11,
    Return,
    Escape,
    Backspace,
    Tab,
    Space,
    Left,
    Up,
    Right,
    Down,
    LeftCtrl,
    RightCtrl,
    LeftShift,
    RightShift,
    LeftAlt,
    RightAlt,  // AltGr on the layouts that have it
};

constexpr Key Letter(char upper) { return Key(int(Key::KeyA) + (upper - 'A')); }
constexpr Key Digit(int n) { return Key(int(Key::Digit0) + n); }
constexpr Key Numpad(int n) { return Key(int(Key::Numpad0) + n); }
constexpr Key Function(int n) { return Key(int(Key::F1) + n - 1); }

// The virtual-key code of a key, 0 for keys the program has no code for.
// `character` is the code point the key types on the current layout, 0
// when it types none. Digits of the main block go by place, as Windows does
// on every layout; letters by the layout's letter, or by place where the
// layout has no Latin one.
unsigned VirtualKey(Key key, uint32_t character);

// Modifier keys held.
enum Modifier : unsigned {
    ModLeftCtrl = 1,
    ModRightCtrl = 2,
    ModLeftAlt = 4,
    ModRightAlt = 8,
};

// The modifiers after `key` went down or up: for back ends that follow the
// modifier keys one by one.
unsigned UpdateModifiers(unsigned mods, Key key, bool down);

struct KeyMessage {
    unsigned message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    intptr_t lParam;
};

// A key going down (an auto-repeat when `repeat`) or up, with the modifiers
// held, as Windows posts it. Keys typed with left Alt held, and F10, are
// system keys, which programs leave to DefWindowProc; bit 29 of lParam says
// Alt is held. Ctrl with Alt is how Windows types AltGr, and that stays an
// ordinary key; so does right Alt, which is AltGr on the layouts that have
// it (X gives AltGr and a plain right Alt the same key). lParam also holds
// one repeat, bit 30 for the previous state (down for auto-repeats and
// releases) and bit 31 for releases.
KeyMessage KeyEventMessage(bool down, bool repeat, unsigned virtualKey, unsigned mods);

// Mouse buttons held.
enum Button : unsigned {
    ButtonLeft = 1,
    ButtonRight = 2,
    ButtonMiddle = 4,
};

// wParam of WM_MOUSEMOVE.
uintptr_t MouseKeyFlags(unsigned buttons, bool shift, bool control);

}  // namespace keys
