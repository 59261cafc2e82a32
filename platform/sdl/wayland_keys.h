// Keys from keyboards that come and go, on Wayland, where SDL 2.26 loses or
// crashes on them: a keyboard made for one key (wtype's, an on-screen
// keyboard's, a remote desktop's) arrives with its key already held, and is
// gone a few milliseconds later. A thread of ours binds the seat's keyboard
// the moment one comes and hands its keys to SDL's queue as SDL_KEYDOWN and
// SDL_KEYUP; SDL's own handling of such keyboards is kept out, and so are
// the focus losses SDL reports when one goes.
#pragma once
#include <SDL.h>
#include <wayland-client.h>

namespace waylandkeys {

class KeyWatch;

// For the window whose Wayland surface is `surface`. Null where it cannot
// run (no seat); ended by StopKeys.
KeyWatch* WatchKeys(wl_display* display, SDL_Window* window, wl_surface* surface);
void StopKeys(KeyWatch* watch);

}  // namespace waylandkeys
