// How the SDL back end puts the 8-bit picture on the window. Three presenters:
// an SDL renderer's streaming texture, for GPUs; the window's own
// framebuffer (on X11, shared memory of ours) scaled into by the CPU, for
// displays without one (where the renderer would be a software rasteriser
// recompositing the whole window); on Wayland, buffers of our own attached
// to the window's surface.
// Each converts and sends only the parts of the picture that changed, and
// all of it once anything on the way may have been lost, from the layer's
// picture (win_ShownPicture): none keeps a copy of it.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "../portable/backend.h"
#include "scaler.h"

namespace presenter {

// The SDL calls that can lose an update on its way to the window; tests
// put failing ones in their place.
struct SdlCalls {
    SDL_Texture* (*CreateTexture)(SDL_Renderer*, Uint32, int, int, int);
    int (*LockTexture)(SDL_Texture*, const SDL_Rect*, void**, int*);
    int (*RenderCopy)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
    int (*LockSurface)(SDL_Surface*);
    int (*UpdateWindowSurface)(SDL_Window*);
    int (*UpdateWindowSurfaceRects)(SDL_Window*, const SDL_Rect*, int);
};
extern const SdlCalls Sdl;

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Whether showing waits for the display's retrace.
    virtual bool Vsync() const = 0;
    // A picture of this size, black until it is updated.
    virtual bool SetPicture(int width, int height) = 0;
    // The palette to convert through. The update that follows a new palette
    // brings the whole picture as damage.
    virtual void SetPalette(const PaletteColour* palette) = 0;
    // Convert these parts of the picture, for the next Show.
    void Update(const DamagePicture& picture, const DamageRegion& damage);
    // The window changed size: place the picture again, bars included.
    virtual void Relayout(const DamagePicture& picture) = 0;
    // The window's content was lost (exposure): the next Show sends it all.
    virtual void WindowExposed() = 0;
    // The renderer lost its targets or, with `device`, its device and every
    // texture: the next Show converts and sends it all.
    virtual void RendererReset(bool device);
    // Put what was converted on the window, after converting the whole
    // picture if anything was lost since the last Show. False when some of
    // it may not have arrived; the next Show sends it all again.
    // A picture without pixels (none shown yet) leaves what was drawn.
    bool Show(const DamagePicture& picture);

  protected:
    // Convert these parts of the picture; false when they were not.
    virtual bool Convert(const DamagePicture& picture, const DamageRegion& damage) = 0;
    // Send what was converted to the window; false when it may not show it.
    virtual bool Send() = 0;
    // Something on the way was lost: the next Show redraws everything.
    void Lost() { lost_ = true; }

  private:
    bool lost_ = false;
};

// The texture presenter over a renderer made for the window, which it then
// owns; the surface presenter, null where the window's framebuffer is not
// 32 bits a pixel.
Presenter* NewTexturePresenter(SDL_Renderer* renderer, bool vsync, const SdlCalls& sdl = Sdl);
Presenter* NewSurfacePresenter(SDL_Window* window, const SdlCalls& sdl = Sdl);
// Buffers of its own on the window's Wayland surface; null elsewhere, and in
// builds without Wayland.
Presenter* NewWaylandPresenter(SDL_Window* window);
// Whether this build has that presenter (wayland-protocols was found).
bool WaylandPresenterBuilt();
// Black all over a window with no presenter of its own, and the buffer that
// made it let go of before the window goes; false where it cannot (other
// than Wayland, or a build without it).
bool PaintBlack(SDL_Window* window);
void ForgetBlack(SDL_Window* window);

// The presenter VELKARO_PRESENTER asks for, or the best one for the display.
Presenter* ChoosePresenter(SDL_Window* window);

// Where red, green and blue lie in a framebuffer's 32-bit pixels.
scaler::Format32 FormatOf(const SDL_PixelFormat* format);

// Frame pacing is off: VELKARO_VSYNC=0, or SDL's own SDL_RENDER_VSYNC=0.
// Read once; every presenter and the flip follow it.
bool PacingOff();

}  // namespace presenter
