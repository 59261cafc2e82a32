// The page's keyboard, pointer and focus in the terms platform/common
// speaks: DOM key codes as scan codes, the modifiers held, whether the
// program's window is active, and pointer positions as picture pixels. No
// Emscripten here, so the unit tests link it.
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
// key without a character.
int KeyCode(uint32_t keyCodePoint, int scanCode);

// Modifier bits (inputmap's) after a key went down or up. Browsers do not
// tell a left Alt from AltGr in their modifier flags, so the keys are
// followed one by one.
unsigned UpdateModifiers(unsigned mods, int scanCode, bool down);

// MouseEvent.buttons (left 1, right 2, middle 4) as inputmap's buttons.
uint32_t Buttons(uint32_t domButtons);

// What the program's window knows of the page: the modifiers held, and
// whether it is active (the page has the focus and is visible).
struct Page {
    unsigned mods = 0;
    bool focused = true, visible = true;
};

// A key event as the window message to post; false for keys the program
// has no code for (their modifiers are still followed).
bool KeyEvent(Page& page, bool down, bool repeat, uint32_t keyCodePoint, const char* code, unsigned* vk,
              inputmap::KeyMessage* message);

// The page gained or lost the focus, or was shown or hidden: whether the
// window is active now. Keys let go while the page had no focus never come
// up, so a loss forgets every modifier.
bool FocusChanged(Page& page, bool focused);
bool VisibilityChanged(Page& page, bool visible);

// The picture as the canvas shows it.
struct View {
    screenmap::PixelRect place;  // device pixels of the canvas
    int width, height;           // the picture's pixels
    int canvasWidth, canvasHeight;
};

// The pointer as the program sees it. A page cannot move the pointer, so
// the back end keeps a cursor of its own on the canvas that follows the
// pointer's steps: where the picture changes under it (a mode switch) it
// stays on the pixel the program saw last, clamped into the new picture, as
// the other back ends warp the real one there; where the canvas moves or
// changes scale under a still pointer (a resize, full screen, a new
// device-pixel ratio) the next event only tells where the pointer now is.
// Like a real cursor it stops at the canvas's edges, so no overshoot is
// kept: a step back moves it at once.
struct Pointer {
    inputmap::MouseTrack track;  // the position last posted, in picture pixels
    bool placed = false;         // an event has been seen in this view
    double cursorX = 0, cursorY = 0;  // our cursor, device pixels of the canvas
    double lastX = 0, lastY = 0;      // the last event's position
    int view = 0;                     // the page's count of layout changes at the last event
};

// A pointer event at (x, y) in device pixels of the canvas, one input unit
// (a CSS pixel) `unit` device pixels long, in the page's layout `viewCount`:
// true when the program must see a move, to (*px, *py).
bool PointerMoved(Pointer& pointer, const View& view, double x, double y, double unit, int viewCount,
                  int* px, int* py);

// A new picture or a new canvas size: the cursor stays on its picture pixel.
void PointerNewPicture(Pointer& pointer, const View& view);

// A tap on a touch screen ends the program as a jump of the mouse does: the
// moves to post, at most two (the first motion only records a place).
int TapMoves(Pointer& pointer, const View& view, double x, double y, int xs[2], int ys[2]);

}  // namespace webinput
