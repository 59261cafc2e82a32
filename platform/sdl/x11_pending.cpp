#include "x11_pending.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <thread>

#include "pump_rule.h"
#include "xlib_borrow.h"

namespace x11pending {

namespace {

struct Connection {
    bool looked = false;
    Display* display = nullptr;
    int fd = -1;
    int (*queued)(Display*, int) = nullptr;
    unsigned long (*nextRequest)(Display*) = nullptr;
    pumprule::Watch watch;
};

Connection X;

// The window's X connection, looked up once there is a window.
Connection* Of(SDL_Window* window) {
    if (!X.looked) {
        if (!window) return nullptr;
        X.looked = true;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            X.queued = xlibborrow::Find<int (*)(Display*, int)>("XEventsQueued");
            X.nextRequest = xlibborrow::Find<unsigned long (*)(Display*)>("XNextRequest");
            auto number = xlibborrow::Find<int (*)(Display*)>("XConnectionNumber");
            if (X.queued && X.nextRequest && number) {
                X.display = info.info.x11.display;
                X.fd = number(X.display);
            }
        }
    }
    return X.display ? &X : nullptr;
}

}  // namespace

bool Pending(SDL_Window* window) {
    Connection* x = Of(window);
    if (!x) return true;
    const unsigned long request = x->nextRequest(x->display);
    const bool trusted = pumprule::Trust(x->watch, request);
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    // Trusted, Xlib's and XCB's queues are as empty as the last read left them.
    if (trusted) return false;
    // Also what Xlib or XCB took off the socket while waiting for a reply.
    const bool found = x->queued(x->display, QueuedAfterReading) > 0;
    pumprule::Read(x->watch, found, request);
    return found;
}

void SleepUntil(SDL_Window* window, std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    Connection* x = Of(window);
    const auto left = duration_cast<nanoseconds>(until - steady_clock::now());
    if (x && left.count() > 0) {
        // One call for the sleep and the watch: poll until the deadline.
        pollfd watched{x->fd, POLLIN, 0};
        const timespec timeout{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
        const bool quiet = ppoll(&watched, 1, &timeout, nullptr) == 0;
        pumprule::Slept(x->watch, quiet);
        if (quiet && steady_clock::now() >= until) return;
    }
    std::this_thread::sleep_until(until);
}

void Pumped() { pumprule::Pumped(X.watch); }

}  // namespace x11pending
