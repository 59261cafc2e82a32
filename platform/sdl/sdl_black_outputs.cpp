/*
 * Keeps a black window on each display other than the picture's and routes their events. Open
 * records the bounds of all displays together and creates the windows, Handle matches each event
 * to one of them by window ID, and Drop destroys them and resets the state. Handle and Drop use
 * only what Open stored, so a reset state from Drop can be opened again.
 */
#include "sdl_black_outputs.h"

#include "../portable/input.h"
#include "presenter.h"

namespace sdlblackoutputs {

namespace {

// A linear search by SDL window ID; null means the event belongs to some other window, such as the
// picture's.
SDL_Window* Find(BlackOutputs& outputs, Uint32 windowId) {
    for (SDL_Window* w : outputs.windows)
        if (SDL_GetWindowID(w) == windowId) return w;
    return nullptr;
}

}  // namespace

void Open(BlackOutputs& outputs, SDL_Window* window, windowsystem::WindowSystem system) {
    // Only a Wayland window can be painted black here; elsewhere a window
    // made to find that out would flash on the outputs it is meant to blacken.
    if (system != windowsystem::WindowSystem::Wayland) return;
    int own = SDL_GetWindowDisplayIndex(window);
    int displays = SDL_GetNumVideoDisplays();
    // The union starts from an empty rect, which SDL_UnionRect replaces with the first display's
    // bounds: displays 0,0 1920x1080 and 1920,0 1280x1024 give 0,0 3200x1080.
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
    }
    outputs.desktop = {all.x, all.y, all.w, all.h};
    for (int i = 0; i < displays; ++i) {
        if (i == own) continue;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        SDL_Window* black =
            SDL_CreateWindow("Velkaro", SDL_WINDOWPOS_UNDEFINED_DISPLAY(i), SDL_WINDOWPOS_UNDEFINED_DISPLAY(i),
                             bounds.w, bounds.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        if (!black) continue;
        // A window the presenter cannot paint is destroyed at once, so `windows` holds only
        // painted ones.
        if (!presenter::PaintBlack(black)) {
            SDL_DestroyWindow(black);
            continue;
        }
        outputs.windows.push_back(black);
    }
}

bool Handle(BlackOutputs& outputs, const SDL_Event& event) {
    Uint32 id = 0;
    if (event.type == SDL_WINDOWEVENT)
        id = event.window.windowID;
    else if (event.type == SDL_MOUSEMOTION)
        id = event.motion.windowID;
    else
        return false;
    SDL_Window* output = Find(outputs, id);
    if (!output) return false;
    if (event.type == SDL_MOUSEMOTION) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(output, &wx, &wy);
        // Motion comes relative to the window, so its position is added to give desktop
        // coordinates: a window at 1920,0 with motion at 10,20 reports 1930,20.
        in_BlackOutputMotion(wx + event.motion.x, wy + event.motion.y, outputs.desktop);
        return true;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    // The black is painted again whenever the window is resized or exposed.
    case SDL_WINDOWEVENT_EXPOSED: presenter::PaintBlack(output); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: outputs.focused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: outputs.focused = false; break;
    default: break;
    }
    // Every event of these windows counts as handled, including the kinds ignored above.
    return true;
}

void Drop(BlackOutputs& outputs) {
    for (SDL_Window* w : outputs.windows) {
        presenter::ForgetBlack(w);
        SDL_DestroyWindow(w);
    }
    // Also clears `desktop` and `focused`, so a later Open starts fresh.
    outputs = {};
}

}  // namespace sdlblackoutputs
