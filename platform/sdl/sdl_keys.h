// SDL's keys, modifiers and buttons in the terms of platform/common.
#pragma once
#include <SDL.h>

#include "keys.h"

namespace sdlkeys {

// The key at a scan code's place; Other for places platform/common has no
// name for.
keys::Key KeyOf(SDL_Scancode scancode);

// The character a key code stands for, 0 for keys that type none.
uint32_t CharacterOf(SDL_Keycode keycode);

// SDL's key code for an X keysym and the character it types (0 for none),
// as SDL gives it for a key of a keyboard that names no layout: the
// unshifted character, or SDL's code for the keys that type none; 0 for a
// key the program has no use for.
SDL_Keycode KeyOfKeysym(uint32_t keysym, uint32_t character);

// The Ctrl and Alt keys held, told apart left and right.
unsigned ModifiersOf(Uint16 kmod);

// The buttons held in an SDL button mask.
unsigned ButtonsOf(Uint32 state);

}  // namespace sdlkeys
