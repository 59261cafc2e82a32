#include "keys.h"

namespace keys {

namespace {

constexpr unsigned VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12,
                   VkEscape = 0x1B, VkSpace = 0x20, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                   VkNumpad0 = 0x60, VkF1 = 0x70, VkF10 = 0x79;
constexpr unsigned WmKeyDown = 0x0100, WmKeyUp = 0x0101, WmSysKeyDown = 0x0104, WmSysKeyUp = 0x0105;
constexpr unsigned MkLButton = 0x0001, MkRButton = 0x0002, MkShift = 0x0004, MkControl = 0x0008, MkMButton = 0x0010;

bool In(Key key, Key first, Key last) { return key >= first && key <= last; }
unsigned From(Key key, Key first) { return unsigned(int(key) - int(first)); }

}  // namespace

unsigned VirtualKey(Key key, uint32_t character) {
    if (In(key, Key::Digit0, Key::Digit9)) return '0' + From(key, Key::Digit0);
    if (In(key, Key::Numpad0, Key::Numpad9)) return VkNumpad0 + From(key, Key::Numpad0);
    if (In(key, Key::F1, Key::F12)) return VkF1 + From(key, Key::F1);
    switch (key) {
    case Key::Return: return VkReturn;
    case Key::Escape: return VkEscape;
    case Key::Backspace: return VkBack;
    case Key::Tab: return VkTab;
    case Key::Space: return VkSpace;
    case Key::Left: return VkLeft;
    case Key::Up: return VkUp;
    case Key::Right: return VkRight;
    case Key::Down: return VkDown;
    case Key::LeftCtrl:
    case Key::RightCtrl: return VkControl;
    case Key::LeftShift:
    case Key::RightShift: return VkShift;
    case Key::LeftAlt:
    case Key::RightAlt: return VkMenu;
    default: break;
    }
    if (character >= 'a' && character <= 'z') return 'A' + (character - 'a');
    if (character >= 'A' && character <= 'Z') return character;
    // A Cyrillic (or other non-Latin) layout: Windows names the key by its
    // place on the US layout.
    if (character >= 0x80 && In(key, Key::KeyA, Key::KeyZ)) return 'A' + From(key, Key::KeyA);
    return 0;
}

unsigned UpdateModifiers(unsigned mods, Key key, bool down) {
    unsigned bit = 0;
    switch (key) {
    case Key::LeftCtrl: bit = ModLeftCtrl; break;
    case Key::RightCtrl: bit = ModRightCtrl; break;
    case Key::LeftAlt: bit = ModLeftAlt; break;
    case Key::RightAlt: bit = ModRightAlt; break;
    default: return mods;
    }
    return down ? mods | bit : mods & ~bit;
}

KeyMessage KeyEventMessage(bool down, bool repeat, unsigned virtualKey, unsigned mods) {
    bool alt = (mods & ModLeftAlt) && !(mods & (ModLeftCtrl | ModRightCtrl));
    bool system = alt || virtualKey == VkF10;
    uint32_t param = 1u;
    if (alt) param |= 1u << 29;
    if (repeat || !down) param |= 1u << 30;
    if (!down) param |= 1u << 31;
    unsigned message = down ? (system ? WmSysKeyDown : WmKeyDown) : (system ? WmSysKeyUp : WmKeyUp);
    return {message, intptr_t(param)};
}

uintptr_t MouseKeyFlags(unsigned buttons, bool shift, bool control) {
    uintptr_t flags = 0;
    if (buttons & ButtonLeft) flags |= MkLButton;
    if (buttons & ButtonRight) flags |= MkRButton;
    if (shift) flags |= MkShift;
    if (control) flags |= MkControl;
    if (buttons & ButtonMiddle) flags |= MkMButton;
    return flags;
}

}  // namespace keys
