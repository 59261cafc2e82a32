// The black outputs: a black window on every display but the picture's, so
// that a screen saver leaves no desktop showing; input on them ends the
// program as input on the picture does. Where the presenter cannot paint
// such a window (everywhere but Wayland for now) there are none.
#pragma once
#include <SDL.h>

#include <vector>

#include "scaler.h"
#include "window_system.h"

namespace sdlblackoutputs {

// Kept in the back end's state.
struct BlackOutputs {
    std::vector<SDL_Window*> windows;
    scaler::Rect desktop{};  // every display together
    // One of them has the focus (a desktop whose focus follows the mouse
    // gives it them): the program counts as active still, and goes on drawing.
    bool focused = false;
};

// Opens a black output on every display but `window`'s.
void Open(BlackOutputs& outputs, SDL_Window* window, windowsystem::WindowSystem system);
// Takes the events of those windows: true when `event` was one of theirs.
// Their motion goes to the layer, which ends the program on a jump there.
bool Handle(BlackOutputs& outputs, const SDL_Event& event);
void Drop(BlackOutputs& outputs);

}  // namespace sdlblackoutputs
