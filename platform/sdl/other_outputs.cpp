#include "other_outputs.h"

#include <vector>

#include "pointer.h"
#include "presenter.h"

namespace otheroutputs {

namespace {

struct Blank {
    SDL_Window* window;
    pointer::Track track;
};

std::vector<Blank> Blanks;

Blank* Find(Uint32 windowId) {
    for (Blank& c : Blanks)
        if (SDL_GetWindowID(c.window) == windowId) return &c;
    return nullptr;
}

}  // namespace

void Cover(SDL_Window* window) {
    // Only a Wayland window can be painted black here; elsewhere a window
    // made to find that out would flash on the other monitors.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "wayland") != 0) return;
    int own = SDL_GetWindowDisplayIndex(window);
    int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        if (i == own) continue;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        SDL_Window* black = SDL_CreateWindow("Velkaro", SDL_WINDOWPOS_UNDEFINED_DISPLAY(i),
                                             SDL_WINDOWPOS_UNDEFINED_DISPLAY(i), bounds.w, bounds.h,
                                             SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        if (!black) continue;
        if (!sdlpresent::PaintBlack(black)) {
            SDL_DestroyWindow(black);
            continue;
        }
        Blanks.push_back({black, {}});
    }
}

bool Handle(const SDL_Event& event, uint64_t nowMicros, bool* jump) {
    *jump = false;
    Uint32 id = 0;
    if (event.type == SDL_WINDOWEVENT)
        id = event.window.windowID;
    else if (event.type == SDL_MOUSEMOTION)
        id = event.motion.windowID;
    else
        return false;
    Blank* cover = Find(id);
    if (!cover) return false;
    if (event.type == SDL_MOUSEMOTION) {
        // One window pixel is one mode pixel: the rule's own meaning of a jump.
        int w = 0, h = 0;
        SDL_GetWindowSize(cover->window, &w, &h);
        pointer::Seen seen =
            pointer::Motion(cover->track, {{0, 0, w, h}, w, h, 1.0}, event.motion.x, event.motion.y, nowMicros);
        *jump = seen.jump;
    } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        sdlpresent::PaintBlack(cover->window);
    }
    return true;
}

void Drop() {
    for (Blank& c : Blanks) {
        sdlpresent::ForgetBlack(c.window);
        SDL_DestroyWindow(c.window);
    }
    Blanks.clear();
}

}  // namespace otheroutputs
