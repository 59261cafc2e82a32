// SDL's scan codes, key codes, modifier bits and button masks in our own
// terms: the translation platform/sdl owns.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

using keys::Key;

TEST(SdlKeys, ScanCodesNameTheirPlaces) {
    const struct {
        SDL_Scancode scancode;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_A, Key::KeyA},
        {SDL_SCANCODE_B, keys::Letter('B')},
        {SDL_SCANCODE_Z, Key::KeyZ},
        {SDL_SCANCODE_1, keys::Digit(1)},
        {SDL_SCANCODE_7, keys::Digit(7)},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_KP_1, keys::Numpad(1)},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F10, keys::Function(10)},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_RETURN, Key::Return},
        {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_RCTRL, Key::RightCtrl},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_SEMICOLON, Key::Other},
        {SDL_SCANCODE_F13, Key::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(sdlkeys::KeyOf(c.scancode)), int(c.key)) << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeys, KeyCodesModifiersAndButtons) {
    EXPECT_EQ(sdlkeys::CharacterOf(SDLK_b), uint32_t('b'));
    EXPECT_EQ(sdlkeys::CharacterOf(0x0438), 0x0438u);  // Cyrillic и
    EXPECT_EQ(sdlkeys::CharacterOf(SDLK_F1), 0u);
    EXPECT_EQ(sdlkeys::CharacterOf(SDLK_KP_1), 0u);
    // AZERTY's M, at the US semicolon's place, types a Latin letter: M.
    EXPECT_EQ(keys::VirtualKey(sdlkeys::KeyOf(SDL_SCANCODE_SEMICOLON), sdlkeys::CharacterOf(SDLK_m)), 0x4Du);

    EXPECT_EQ(sdlkeys::ModifiersOf(KMOD_NONE), 0u);
    EXPECT_EQ(sdlkeys::ModifiersOf(KMOD_LALT), unsigned(keys::ModLeftAlt));
    EXPECT_EQ(sdlkeys::ModifiersOf(KMOD_RALT), unsigned(keys::ModRightAlt));
    EXPECT_EQ(sdlkeys::ModifiersOf(KMOD_LCTRL | KMOD_RCTRL | KMOD_SHIFT | KMOD_NUM),
              unsigned(keys::ModLeftCtrl | keys::ModRightCtrl));

    EXPECT_EQ(sdlkeys::ButtonsOf(SDL_BUTTON_LMASK), unsigned(keys::ButtonLeft));
    EXPECT_EQ(sdlkeys::ButtonsOf(SDL_BUTTON_MMASK), unsigned(keys::ButtonMiddle));
    EXPECT_EQ(sdlkeys::ButtonsOf(SDL_BUTTON_RMASK), unsigned(keys::ButtonRight));
    EXPECT_EQ(sdlkeys::ButtonsOf(SDL_BUTTON_X1MASK), 0u);
}

// Keys of a keyboard that names no layout (wtype's, an on-screen keyboard's)
// arrive as X keysyms (values from X11's keysymdef.h) with the character
// they type.
TEST(SdlKeys, KeysymsBecomeSdlKeyCodes) {
    const struct {
        uint32_t keysym, character;
        SDL_Keycode code;
    } cases[] = {
        {0x62, 'b', SDLK_b},
        {0x42, 'B', SDLK_b},
        {0x31, '1', SDLK_1},
        {0x21, '!', SDLK_EXCLAIM},
        {0x20, ' ', SDLK_SPACE},
        {0xc9, 0xc9, 0xe9},  // É: é
        {0xd7, 0xd7, 0xd7},
        {0x6cb, 0x43a, 0x43a},
        {0x100043a, 0x43a, 0x43a},
        {0xff1b, 0x1b, SDLK_ESCAPE},
        {0xff0d, 0x0d, SDLK_RETURN},
        {0xff08, 0x08, SDLK_BACKSPACE},
        {0xffbe, 0, SDLK_F1},
        {0xffc1, 0, SDLK_F4},
        {0xffc9, 0, SDLK_F12},
        {0xffb0, '0', SDLK_KP_0},
        {0xffb5, '5', SDLK_KP_5},
        {0xff52, 0, SDLK_UP},
        {0xffe9, 0, SDLK_LALT},
        {0xfe03, 0, SDLK_RALT},
        {0xffe3, 0, SDLK_LCTRL},
        {0xffca, 0, 0},
        {0xff61, 0, 0},  // F13, Print: none the program uses
    };
    for (const auto& c : cases) EXPECT_EQ(sdlkeys::KeyOfKeysym(c.keysym, c.character), c.code) << std::hex << c.keysym;
}
