// A window someone else made for us to draw in: the screen saver daemon
// names it in XSCREENSAVER_WINDOW, for the full screen or for its preview.
#pragma once

#include <cstdint>

#include "window_system.h"

struct SDL_Window;

namespace hostwindow {

// The X window id a host writes, decimal or 0x hex; 0 for anything else,
// which leaves the program on its own full-screen window.
uint32_t HostWindowId(const char* text);

// Whether a host names a window (XSCREENSAVER_WINDOW is set): an X window,
// which needs SDL's x11 driver.
bool Requested();

// The window XSCREENSAVER_WINDOW names, as an SDL window, or null when it
// names none. Called once, as SDL's video starts; from then on keys, the
// mouse and the focus are left to the host, and the window's going away is
// watched for. Nothing about the window changes but its pixels, and it is
// the host's to destroy.
SDL_Window* Adopt(windowsystem::WindowSystem system);

// Whether the adopted window went away: destroyed, or gone as far as the X
// server's answers to our drawing show.
bool Gone();

// Gone, and its DestroyNotify not among the events read since. The server
// sends it before the error of any drawing that follows, so once the events
// are read this means the notification never came.
bool GoneUnannounced();

}  // namespace hostwindow
