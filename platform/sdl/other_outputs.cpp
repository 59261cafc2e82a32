#include "other_outputs.h"

#include <vector>

#include "../portable/input.h"
#include "presenter.h"

namespace otheroutputs {

namespace {

struct Blank {
    SDL_Window* window;
};

std::vector<Blank> Blanks;
scaler::Rect Desktop;  // every display together
bool HasFocus;

Blank* Find(Uint32 windowId) {
    for (Blank& c : Blanks)
        if (SDL_GetWindowID(c.window) == windowId) return &c;
    return nullptr;
}

}  // namespace

void Cover(SDL_Window* window, sdlvideo::WindowSystem system) {
    // Only a Wayland window can be painted black here; elsewhere a window
    // made to find that out would flash on the other monitors.
    if (system != sdlvideo::WindowSystem::Wayland) return;
    int own = SDL_GetWindowDisplayIndex(window);
    int displays = SDL_GetNumVideoDisplays();
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
    }
    Desktop = {all.x, all.y, all.w, all.h};
    for (int i = 0; i < displays; ++i) {
        if (i == own) continue;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        SDL_Window* black =
            SDL_CreateWindow("Velkaro", SDL_WINDOWPOS_UNDEFINED_DISPLAY(i), SDL_WINDOWPOS_UNDEFINED_DISPLAY(i),
                             bounds.w, bounds.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        if (!black) continue;
        if (!sdlpresent::PaintBlack(black)) {
            SDL_DestroyWindow(black);
            continue;
        }
        Blanks.push_back({black});
    }
}

bool Handle(const SDL_Event& event) {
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
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(cover->window, &wx, &wy);
        in_BlackOutputMotion(wx + event.motion.x, wy + event.motion.y, Desktop);
        return true;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: sdlpresent::PaintBlack(cover->window); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: HasFocus = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: HasFocus = false; break;
    default: break;
    }
    return true;
}

bool Focused() { return HasFocus; }

void Drop() {
    for (Blank& c : Blanks) {
        sdlpresent::ForgetBlack(c.window);
        SDL_DestroyWindow(c.window);
    }
    Blanks.clear();
    HasFocus = false;
}

}  // namespace otheroutputs
