// Black windows over every display but the picture's, as a screen saver
// covers the whole desktop; input on them ends the program as input on the
// picture does. Where the presenter cannot paint such a window (everywhere
// but Wayland for now) there are none.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace otheroutputs {

// Covers every display but `window`'s.
void Cover(SDL_Window* window);
// Takes the events of those windows: true when `event` was one of theirs,
// with *jump set when it was a pointer jump (two pixels or more) there.
bool Handle(const SDL_Event& event, uint64_t nowMicros, bool* jump);
void Drop();

}  // namespace otheroutputs
