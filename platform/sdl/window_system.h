// Which window system SDL's video runs on. Asked once, when video starts,
// and kept in the back end's state; everything else is told.
#pragma once

namespace windowsystem {

enum class WindowSystem { X11, Wayland, Other };

// From SDL_GetCurrentVideoDriver's name (null before video starts).
WindowSystem WindowSystemOf(const char* driver);

}  // namespace windowsystem
