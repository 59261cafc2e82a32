// Which presenter shows the picture, and the facts and order that choose it.
// No SDL here, so the unit tests link it without a display.
#pragma once

namespace presenterkind {

enum class PresenterKind { Automatic, Texture, Surface, Wayland };

// The value of VELKARO_PRESENTER: "texture", "surface" or "wayland" (any
// case) force one; unset, empty or "auto" choose. *known is false for anything else.
PresenterKind PresenterFromName(const char* value, bool* known);

// Whether an OpenGL renderer string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe and swrast, and the like).
bool SoftwareRasteriser(const char* glRenderer);

// What an SDL renderer made for the window says about itself.
struct RendererFacts {
    bool made = false;
    bool accelerated = false;          // SDL_RENDERER_ACCELERATED
    const char* name = "";             // SDL's name for it
    const char* glRenderer = nullptr;  // GL_RENDERER, for OpenGL renderers
};

// Whether that renderer draws on the CPU, whatever SDL calls it.
bool RendererOnCpu(const RendererFacts& renderer);

// The steps of making a presenter for the window, taken by ChoosePresenter
// in its order.
class PresenterSteps {
  public:
    virtual ~PresenterSteps() = default;
    // Whether OpenGL may run on a GPU here: false on an X server that offers
    // no direct rendering.
    virtual bool DirectRendering() = 0;
    // A renderer for the window, accelerated or SDL's software one; it stays
    // until the next step keeps or drops it.
    virtual RendererFacts MakeRenderer(bool accelerated) = 0;
    virtual void DropRenderer() = 0;
    // The texture presenter over the renderer made last.
    virtual bool KeepRenderer() = 0;
    // The surface presenter, in the window's own framebuffer.
    virtual bool MakeSurface() = 0;
    // Whether the window is a Wayland surface, and the presenter that
    // attaches buffers of its own to it.
    virtual bool OnWayland() { return false; }
    virtual bool MakeWayland() { return false; }
};

// The name of a presenter as VELKARO_PRESENTER takes it.
const char* PresenterName(PresenterKind kind);

// Makes the presenter `asked` names, or the best one for the display: the
// texture where a GPU draws it, the window's framebuffer where the CPU
// would; on Wayland, buffers of its own on the window's surface first, as
// they cost the least with or without a GPU. Whatever was asked, a picture
// beats none: the texture or the surface follows when the one asked for
// cannot be made. False when none can.
bool ChoosePresenter(PresenterKind asked, PresenterSteps& steps);

}  // namespace presenterkind
