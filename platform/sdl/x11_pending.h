// Whether SDL's event pump would find anything, asked of X11 directly.
#pragma once
#include <SDL.h>

namespace x11pending {

// False only where the window is on X11 and nothing waits: not in SDL's
// queue, not in Xlib's, and nothing unread on the connection (read once,
// without blocking). True elsewhere, and before there is a window.
bool Pending(SDL_Window* window);

}  // namespace x11pending
