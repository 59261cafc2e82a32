#include "host_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "xlib_borrow.h"

namespace hostwindow {

namespace {

uint32_t HostId = 0;
bool HostGone = false;
bool DestroySeen = false;
XErrorHandler OtherErrors = nullptr;

bool XFailed = false;

int NoteXFailure(Display*, XErrorEvent*) {
    XFailed = true;
    return 0;
}

// SDL's first request on a window that does not exist ends the process in
// Xlib's error handler, so ask on a connection of our own first.
bool WindowExists(uint32_t id) {
    auto open = xlibborrow::Find<Display* (*)(const char*)>("XOpenDisplay");
    auto close = xlibborrow::Find<int (*)(Display*)>("XCloseDisplay");
    auto handle = xlibborrow::Find<XErrorHandler (*)(XErrorHandler)>("XSetErrorHandler");
    auto attributes = xlibborrow::Find<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    auto sync = xlibborrow::Find<int (*)(Display*, Bool)>("XSync");
    bool exists = false;
    Display* display = open && close && handle && attributes && sync ? open(nullptr) : nullptr;
    if (display) {
        XFailed = false;
        XErrorHandler previous = handle(NoteXFailure);
        XWindowAttributes found;
        exists = attributes(display, id, &found) != 0;
        sync(display, False);
        handle(previous);
        close(display);
    }
    return exists && !XFailed;
}

// The host destroys its window when it is done with it (the settings'
// preview does as the user moves through the list), and our drawing may
// reach the server after that: such a request failing ends the session as
// the window's going does. Any other error is Xlib's to report as usual.
int OnXError(Display* display, XErrorEvent* error) {
    if (!HostGone && error->resourceid == HostId &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        HostGone = true;
    if (HostGone) return 0;
    return OtherErrors ? OtherErrors(display, error) : 0;
}

// Keys, the mouse and the focus belong to the host: the daemon ends us with
// SIGTERM, and in the settings' preview a passing mouse must not. The
// window's destruction arrives as an X event of its own.
int LeaveInputToHost(void*, SDL_Event* event) {
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return 0;
    case SDL_WINDOWEVENT:
        return event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED && event->window.event != SDL_WINDOWEVENT_FOCUS_LOST;
    case SDL_SYSWMEVENT: {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == HostId) HostGone = DestroySeen = true;
        return 0;
    }
    default: return 1;
    }
}

// SDL asks for no events of a window it did not make. We need its
// destruction, its new size, and its exposure: the host may hide the window
// or lay another over it, and what shows again is its background until the
// whole picture is sent anew.
void WatchHostEvents(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto attributes = xlibborrow::Find<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    auto select = xlibborrow::Find<int (*)(Display*, Window, long)>("XSelectInput");
    auto handle = xlibborrow::Find<XErrorHandler (*)(XErrorHandler)>("XSetErrorHandler");
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !attributes || !select || !handle)
        return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XWindowAttributes found;
    long mask = attributes(info.info.x11.display, HostId, &found) ? found.your_event_mask : 0;
    select(info.info.x11.display, HostId, mask | StructureNotifyMask | ExposureMask);
    OtherErrors = handle(OnXError);
}

}  // namespace

bool Requested() { return SDL_getenv("XSCREENSAVER_WINDOW") != nullptr; }

SDL_Window* Adopt(windowsystem::WindowSystem system) {
    const char* text = SDL_getenv("XSCREENSAVER_WINDOW");
    if (!text) return nullptr;
    if (system != windowsystem::WindowSystem::X11) {
        SDL_Log("XSCREENSAVER_WINDOW needs the x11 video driver; running full screen");
        return nullptr;
    }
    uint32_t id = HostWindowId(text);
    if (!id || !WindowExists(id)) {
        SDL_Log("XSCREENSAVER_WINDOW=%s names no window; running full screen", text);
        return nullptr;
    }
    // The texture presenter's OpenGL renderer would otherwise have SDL
    // re-create the window first, a path meant for windows of its own.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(id)));
    if (!window) {
        SDL_Log("XSCREENSAVER_WINDOW=%s: %s", text, SDL_GetError());
        return nullptr;
    }
    HostId = id;
    SDL_SetEventFilter(LeaveInputToHost, nullptr);
    WatchHostEvents(window);
    return window;
}

bool Gone() { return HostGone; }

bool GoneUnannounced() { return HostGone && !DestroySeen; }

}  // namespace hostwindow
