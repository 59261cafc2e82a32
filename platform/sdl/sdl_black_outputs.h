// The black outputs: a black window on every display but the picture's, so
// that a screen saver leaves no desktop showing; input on them ends the
// program as input on the picture does. Where the presenter cannot paint
// such a window (everywhere but Wayland for now) there are none.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "window_system.h"

namespace sdlblackoutputs {

// Opens a black output on every display but `window`'s.
void Open(SDL_Window* window, windowsystem::WindowSystem system);
// Takes the events of those windows: true when `event` was one of theirs.
// Their motion goes to the layer, which ends the program on a jump there.
bool Handle(const SDL_Event& event);
// One of them has the focus (a desktop whose focus follows the mouse gives
// it them): the program counts as active still, and goes on drawing.
bool Focused();
void Drop();

}  // namespace sdlblackoutputs
