// A window-sized framebuffer in X shared memory, for the surface presenter
// on X11. SDL's own window framebuffer waits for the X server to finish
// every update (a round trip a frame, which cost the program and the server
// a fifth of a paced frame); this one only sends it. The server copies
// from the segment when it reads the request: a region drawn again before
// then shows its newer pixels, which its own update sends anyway.
#pragma once
#include <SDL.h>

namespace x11framebuffer {

class Framebuffer {
  public:
    // Null where the window is not on X11, the server has no shared memory
    // for this client, or its visual is not 32 bits a pixel.
    static Framebuffer* For(SDL_Window* window);
    ~Framebuffer();

    // The pixels, the window's size: made again, as a new surface, when the
    // window's size changed; null when that failed.
    SDL_Surface* Surface();
    // Put these rectangles of the surface on the window, or all of it when
    // `rects` is null; 0 when sent.
    int Send(const SDL_Rect* rects, int count);

    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

  private:
    struct State;
    explicit Framebuffer(State* state) : state_(state) {}
    State* state_;
};

}  // namespace x11framebuffer
