#include "x11_pending.h"

#include <SDL_syswm.h>

#include "xlib_borrow.h"

namespace x11pending {

bool Pending(SDL_Window* window) {
    using EventsQueued = int (*)(Display*, int);
    static bool looked = false;
    static Display* display = nullptr;
    static EventsQueued queued = nullptr;
    if (!looked) {
        if (!window) return true;
        looked = true;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            queued = xlibborrow::Find<EventsQueued>("XEventsQueued");
            if (queued) display = info.info.x11.display;
        }
    }
    if (!display || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    // Also what Xlib or XCB took off the socket while waiting for a reply.
    return queued(display, QueuedAfterReading) > 0;
}

}  // namespace x11pending
