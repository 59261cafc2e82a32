/*
 * Maps SDL's video driver name to a window system by exact match; a null or unlisted name gives
 * Other.
 */
#include "window_system.h"

#include <cstring>

namespace windowsystem {

WindowSystem WindowSystemOf(const char* driver) {
    if (!driver) return WindowSystem::Other;
    if (std::strcmp(driver, "x11") == 0) return WindowSystem::X11;
    if (std::strcmp(driver, "wayland") == 0) return WindowSystem::Wayland;
    return WindowSystem::Other;
}

}  // namespace windowsystem
