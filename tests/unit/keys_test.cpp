// Keys, modifiers and buttons in our own terms, as the Windows messages they
// make.
#include <gtest/gtest.h>

#include "platform/common/keys.h"
#include "platform/portable/win_api.h"

using namespace keys;

TEST(Keys, VirtualKeyCodes) {
    const struct {
        Key key;
        uint32_t character;  // what the key types, 0 for none
        unsigned vk;
        const char* what;
    } cases[] = {
        {Digit(1), '1', 0x31, "digit 1"},
        {Digit(7), '7', 0x37, "digit 7"},
        {Key::Digit9, '9', 0x39, "digit 9"},
        {Key::Digit0, '0', 0x30, "digit 0"},
        {Digit(1), '&', 0x31, "digit 1 on AZERTY"},
        {Digit(2), 0xE9, 0x32, "digit 2 on AZERTY (e acute)"},
        {Numpad(1), 0, 0x61, "keypad 1"},
        {Numpad(7), '7', 0x67, "keypad 7 with Num Lock"},
        {Key::Numpad0, 0, 0x60, "keypad 0"},
        {Letter('B'), 'b', 0x42, "B"},
        {Key::KeyA, 'A', 0x41, "A with Shift"},
        {Key::KeyZ, 'z', 0x5A, "Z"},
        {Letter('Q'), 'a', 0x41, "A on AZERTY, where US has Q"},
        {Letter('B'), 0x0438, 0x42, "B on a Russian layout"},
        {Letter('M'), ',', 0, "M place holding a comma key on AZERTY"},
        {Key::Other, 'm', 0x4D, "M on AZERTY, where US has a semicolon"},
        {Key::Other, 0x0436, 0, "a non-Latin letter off the letter block"},
        {Key::Space, ' ', 0x20, "Space"},
        {Key::Escape, 27, 0x1B, "Esc"},
        {Key::Return, '\r', 0x0D, "Return"},
        {Key::F1, 0, 0x70, "F1"},
        {Function(4), 0, 0x73, "F4"},
        {Function(10), 0, 0x79, "F10"},
        {Key::F12, 0, 0x7B, "F12"},
        {Key::Up, 0, 0x26, "Up"},
        {Key::LeftShift, 0, 0x10, "Shift"},
        {Key::RightCtrl, 0, 0x11, "Ctrl"},
        {Key::LeftAlt, 0, 0x12, "Alt"},
        {Key::RightAlt, 0, 0x12, "AltGr"},
        {Key::Other, 0, 0, "an unmapped key"},
        {Key::None, 0, 0, "no key"},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKey(c.key, c.character), c.vk) << c.what;
}

TEST(Keys, KeyMessagesAsWindowsPostsThem) {
    constexpr uint32_t Context = 1u << 29, Previous = 1u << 30, Release = 1u << 31;
    enum Event { Down, Repeat, Up };
    const struct {
        Event event;
        unsigned vk, mods, message;
        uint32_t lParam;
        const char* what;
    } cases[] = {
        {Down, 'B', 0, WM_KEYDOWN, 1, "B"},
        {Repeat, 'B', 0, WM_KEYDOWN, 1 | Previous, "B held"},
        {Up, 'B', 0, WM_KEYUP, 1 | Previous | Release, "B released"},
        {Down, 'B', ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt+B"},
        {Repeat, 'B', ModLeftAlt, WM_SYSKEYDOWN, 1 | Context | Previous, "Alt+B held"},
        {Up, 'B', ModLeftAlt, WM_SYSKEYUP, 1 | Context | Previous | Release, "B released under Alt"},
        {Down, '1', ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt+1"},
        {Down, VK_SPACE, ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt+Space"},
        {Down, VK_ESCAPE, ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt+Esc"},
        {Down, VK_MENU, ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt itself"},
        {Up, VK_MENU, 0, WM_KEYUP, 1 | Previous | Release, "Alt released after a key"},
        {Down, 0x73, ModLeftAlt, WM_SYSKEYDOWN, 1 | Context, "Alt+F4, which DefWindowProc makes a close"},
        {Down, VK_F10, 0, WM_SYSKEYDOWN, 1, "F10"},
        {Up, VK_F10, 0, WM_SYSKEYUP, 1 | Previous | Release, "F10 released"},
        {Down, 'B', ModRightAlt, WM_KEYDOWN, 1, "AltGr+B"},
        {Down, 'B', ModLeftCtrl | ModLeftAlt, WM_KEYDOWN, 1, "Ctrl+Alt+B, AltGr on Windows"},
        {Down, 'B', ModRightCtrl | ModLeftAlt, WM_KEYDOWN, 1, "right Ctrl+Alt+B"},
        {Down, '1', ModLeftCtrl, WM_KEYDOWN, 1, "Ctrl+1"},
    };
    for (const auto& c : cases) {
        KeyMessage m = KeyEventMessage(c.event != Up, c.event == Repeat, c.vk, c.mods);
        EXPECT_EQ(m.message, c.message) << c.what;
        EXPECT_EQ(uint32_t(m.lParam), c.lParam) << c.what;
    }
}

TEST(Keys, MouseKeyFlags) {
    EXPECT_EQ(MouseKeyFlags(0, false, false), 0u);
    EXPECT_EQ(MouseKeyFlags(ButtonLeft, false, false), uintptr_t(MK_LBUTTON));
    EXPECT_EQ(MouseKeyFlags(ButtonRight, false, false), uintptr_t(MK_RBUTTON));
    EXPECT_EQ(MouseKeyFlags(ButtonMiddle, false, false), uintptr_t(MK_MBUTTON));
    EXPECT_EQ(MouseKeyFlags(0, true, false), uintptr_t(MK_SHIFT));
    EXPECT_EQ(MouseKeyFlags(0, false, true), uintptr_t(MK_CONTROL));
    EXPECT_EQ(MouseKeyFlags(ButtonLeft | ButtonRight | ButtonMiddle, true, true),
              uintptr_t(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL));
}

// Back ends that see modifier keys one by one (the page) follow them so:
// the two Alt keys stay apart, so AltGr never turns into left Alt.
TEST(Keys, ModifiersFollowTheirKeys) {
    unsigned mods = 0;
    mods = UpdateModifiers(mods, Key::RightAlt, true);
    EXPECT_EQ(mods, unsigned(ModRightAlt));
    EXPECT_EQ(KeyEventMessage(true, false, 'B', mods).message, unsigned(WM_KEYDOWN));
    mods = UpdateModifiers(mods, Key::LeftAlt, true);
    mods = UpdateModifiers(mods, Key::RightAlt, false);
    EXPECT_EQ(mods, unsigned(ModLeftAlt));
    EXPECT_EQ(KeyEventMessage(true, false, 'B', mods).message, unsigned(WM_SYSKEYDOWN));
    mods = UpdateModifiers(mods, Key::LeftCtrl, true);
    mods = UpdateModifiers(mods, Key::RightCtrl, true);
    mods = UpdateModifiers(mods, Key::LeftShift, true);  // not followed: no message needs it
    EXPECT_EQ(mods, unsigned(ModLeftAlt | ModLeftCtrl | ModRightCtrl));
    mods = UpdateModifiers(mods, Key::LeftCtrl, false);
    mods = UpdateModifiers(mods, Key::RightCtrl, false);
    mods = UpdateModifiers(mods, Key::LeftAlt, false);
    EXPECT_EQ(mods, 0u);
}
