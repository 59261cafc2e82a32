// The desktop session ending under the program: SIGTERM, SIGINT, the
// terminal's hang-up, and the connection to the display going away.
#pragma once
#include "window_system.h"

struct SDL_Window;

namespace sessionend {

// Call once SDL's video is up. SIGTERM, SIGINT and SIGHUP become a request
// that EndRequested reports; should the program not end within half a
// second of one (a message box, a call blocked on the display), the process
// ends by itself. A lost X connection ends the process on the spot.
void Watch(windowsystem::WindowSystem system);

// Whether one of those signals arrived since the last call. Ends the process
// as LostDisplay does once the connection to the window's Wayland display
// has failed (the compositor gone, or a protocol error): the pump calls it
// after each round of events, which is where SDL reads the connection.
bool EndRequested(SDL_Window* window);

// Ends the process as a lost display does: a line naming it on standard
// error, and status 0.
[[noreturn]] void LostDisplay(const char* display);

}  // namespace sessionend
