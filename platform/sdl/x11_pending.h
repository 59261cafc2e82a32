// Whether SDL's event pump would find anything, asked of X11 directly, and
// the paced sleep that watches the connection so that the question after it
// is mostly answered without reading.
#pragma once
#include <SDL.h>

#include <chrono>

namespace x11pending {

// False only where the window is on X11 and nothing waits: not in SDL's
// queue, not in Xlib's, and nothing unread on the connection (read once,
// without blocking, unless the sleep before showed that nothing came).
// True elsewhere, and before there is a window.
bool Pending(SDL_Window* window);

// Sleeps until `until`. On X11 it watches the connection meanwhile; what
// arrives does not end the sleep (input waits for the frame, as it would
// behind a plain sleep), it only makes the next Pending read.
void SleepUntil(SDL_Window* window, std::chrono::steady_clock::time_point until);

// SDL's pump ran: it reads the connection itself.
void Pumped();

}  // namespace x11pending
