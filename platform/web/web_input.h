// The page's keyboard, pointer and focus in the terms platform/common
// speaks: DOM key codes as our keys, the modifiers held, whether the
// program's window is active, and pointer positions through the common
// pointer rule. No Emscripten here, so the unit tests link it.
#pragma once
#include <cstdint>

#include "keys.h"
#include "pointer.h"
#include "scaler.h"

namespace webinput {

// The key at the place a KeyboardEvent.code names ("KeyB", "Digit1",
// "Escape"); Other for a place not named here, None for no code.
keys::Key KeyOfCode(const char* code);

// MouseEvent.buttons (primary 1, secondary 2, auxiliary 4) in our terms.
unsigned Buttons(unsigned domButtons);

// What the program's window knows of the page: the modifiers held (our
// bits; browsers do not tell a left Alt from AltGr in their flags, so the
// keys are followed one by one), and whether it is active (the page has
// the focus and is visible).
struct Page {
    unsigned mods = 0;
    bool focused = true, visible = true;
};

// A key event (KeyboardEvent.key's one code point, 0 for a named key) as
// the window message to post; false for keys the program has no code for
// (their modifiers are still followed).
bool KeyEvent(Page& page, bool down, bool repeat, uint32_t character, const char* code, unsigned* vk,
              keys::KeyMessage* message);

// The page gained or lost the focus, or was shown or hidden: whether the
// window is active now. Keys let go while the page had no focus never come
// up, so a loss forgets every modifier.
bool FocusChanged(Page& page, bool focused);
bool VisibilityChanged(Page& page, bool visible);

// The pointer. A page cannot move it, so where the picture changes under
// it (a mode switch, a new canvas size) the program's position is kept and
// later steps count from there; where the canvas moves or changes scale
// under a still pointer (a resize, full screen, a new device-pixel ratio)
// the page counts a new view, and the first event in it only tells where
// the pointer now is. The layer keeps the pointer's track.
struct View {
    bool seen = false;  // an event has been seen
    int count = 0;      // the page's count of views at the last event
};

// An event in the page's view `viewCount`: whether it is the first of a
// new view, to be given to the layer as where the pointer now stands.
bool NewView(View& view, int viewCount);

}  // namespace webinput
