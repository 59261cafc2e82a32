// Browser keyboard and mouse events in the terms platform/common speaks:
// DOM key codes as USB usage scan codes, the modifiers held, and mouse
// positions as picture pixels. No Emscripten here, so the unit tests link it.
#pragma once
#include <cstdint>

#include "input_map.h"
#include "screen_map.h"

namespace webinput {

// The USB usage scan code of a KeyboardEvent.code ("KeyB", "Digit1",
// "Escape"), 0 for keys the program has no use for.
int ScanCode(const char* code);

// The key code inputmap::VirtualKey takes: the code point of a key that
// types one character (KeyboardEvent.key), else the scan code marked as a
// key without a character, as SDL marks them.
int KeyCode(uint32_t keyCodePoint, int scanCode);

// Modifier bits (inputmap's) after a key went down or up. Browsers do not
// tell a left Alt from AltGr in their modifier flags, so the keys are
// followed one by one.
unsigned UpdateModifiers(unsigned mods, int scanCode, bool down);

// The mouse as the program sees it. A browser cannot move the cursor, so
// where the picture's place on the screen changes (a mode switch, entering
// full screen) the cursor is anchored: the picture pixel the program saw
// last, clamped into the new picture, stands for the cursor's screen point,
// and later moves count from there, as the cursor stays put on Windows when
// the mode changes under it.
struct Mouse {
    inputmap::MouseTrack track;  // the position last posted, in picture pixels
    bool anchored = false;
    int anchorScreenX = 0, anchorScreenY = 0;  // device pixels
    int anchorPictureX = 0, anchorPictureY = 0;
    int screenX = 0, screenY = 0;  // where the last mouse event was
};

// A mouse event at device pixel (sx, sy) over a picture of width x height
// shown in rect: true when the program must see a move, to (*px, *py).
bool MouseMoved(Mouse& mouse, const screenmap::PixelRect& rect, int width, int height, int sx, int sy,
                int* px, int* py);

// The picture or its place changed: anchor the cursor where it is.
void MouseNewPicture(Mouse& mouse, int width, int height);

}  // namespace webinput
