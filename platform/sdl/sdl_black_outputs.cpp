#include "sdl_black_outputs.h"

#include <vector>

#include "../portable/input.h"
#include "presenter.h"

namespace sdlblackoutputs {

namespace {

struct BlackOutput {
    SDL_Window* window;
};

std::vector<BlackOutput> Outputs;
scaler::Rect Desktop;  // every display together
bool HasFocus;

BlackOutput* Find(Uint32 windowId) {
    for (BlackOutput& o : Outputs)
        if (SDL_GetWindowID(o.window) == windowId) return &o;
    return nullptr;
}

}  // namespace

void Open(SDL_Window* window, windowsystem::WindowSystem system) {
    // Only a Wayland window can be painted black here; elsewhere a window
    // made to find that out would flash on the outputs it is meant to blacken.
    if (system != windowsystem::WindowSystem::Wayland) return;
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
        if (!presenter::PaintBlack(black)) {
            SDL_DestroyWindow(black);
            continue;
        }
        Outputs.push_back({black});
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
    BlackOutput* output = Find(id);
    if (!output) return false;
    if (event.type == SDL_MOUSEMOTION) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(output->window, &wx, &wy);
        in_BlackOutputMotion(wx + event.motion.x, wy + event.motion.y, Desktop);
        return true;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: presenter::PaintBlack(output->window); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: HasFocus = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: HasFocus = false; break;
    default: break;
    }
    return true;
}

bool Focused() { return HasFocus; }

void Drop() {
    for (BlackOutput& o : Outputs) {
        presenter::ForgetBlack(o.window);
        SDL_DestroyWindow(o.window);
    }
    Outputs.clear();
    HasFocus = false;
}

}  // namespace sdlblackoutputs
