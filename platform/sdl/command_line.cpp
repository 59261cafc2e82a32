#include "command_line.h"

#include <cstring>

namespace commandline {

Request Read(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (std::strcmp(argv[i], "--help") == 0) return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0) return Request::Version;
    }
    return Request::Run;
}

// Kept in step with the manual page, velkaro(6).
const char Usage[] =
    "Usage: velkaro [--help | --version]\n"
    "\n"
    "Three expansion cards turn and bounce across the screen, full screen, in\n"
    "the manner of a classic screen saver. Any other argument, such as --root,\n"
    "which xscreensaver passes to its hacks, is ignored.\n"
    "\n"
    "Keys:\n"
    "  1 to 7      display mode 320x200, 320x240, 400x300, 640x400, 640x480,\n"
    "              800x600 (at start), 1024x768\n"
    "  B           next background style\n"
    "  Space, Esc  quit\n"
    "  Alt+F4      close the window: the program ends\n"
    "Moving the mouse by more than one pixel also quits.\n"
    "\n"
    "Environment:\n"
    "  XSCREENSAVER_WINDOW       the X window to draw in (xscreensaver sets it)\n"
    "  VELKARO_PRESENTER         texture, surface or wayland: how frames reach the\n"
    "                            screen\n"
    "  VELKARO_PRESENTER_REPORT  1: name the presenter chosen on standard error\n"
    "  VELKARO_DIRECT_RENDERING  1 or 0: the X server offers direct rendering or not\n"
    "  VELKARO_VSYNC             0: draw without waiting for the display's refresh\n"
    "  SDL_RENDER_VSYNC          0: the same, as SDL's own setting\n"
    "  SDL_VIDEODRIVER           the SDL video driver, such as x11 or wayland\n"
    "  WAYLAND_DISPLAY           the Wayland display: set, the program runs natively\n"
    "                            on Wayland if built with its Wayland presenter,\n"
    "                            else through XWayland; VELKARO_PRESENTER_REPORT=1\n"
    "                            tells which\n"
    "  DISPLAY                   the X display\n"
    "  VELKARO_FAULT             for tests: a step that fails, such as CreateSurface\n"
    "                            (the fatal message) or WaylandRequest (a request\n"
    "                            the compositor refuses)\n"
    "\n"
    "Exit status: 0 whichever way the program ends; 1 when the display cannot\n"
    "be brought up, at start or at a mode key.\n"
    "\n"
    "Manual: man 6 velkaro\n";

const char DisplayFailedLine[] = "velkaro: the display could not be brought up (the message above names the step)\n";

int ExitStatus(int programResult, int fatalMessages) { return fatalMessages > 0 ? 1 : programResult; }

}  // namespace commandline
