// Choosing the presenter for a window: the order is ChoosePresenter's in
// presenter_kind.cpp; here are the steps it takes, in SDL.
#include <SDL_syswm.h>

#include <cstdio>

#include "presenter.h"
#include "presenter_kind.h"
#include "xlib_borrow.h"

namespace presenter {

using presenterkind::PresenterKind;
using presenterkind::PresenterSteps;
using presenterkind::RendererFacts;

namespace {

// An X server that offers no direct rendering (Xvfb, a remote display)
// leaves OpenGL to a software rasteriser. Asked without loading OpenGL,
// whose software drivers alone would outweigh the whole program.
bool XServerWithoutDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = xlibborrow::Find<QueryExtension>("XQueryExtension");
    if (!query) return false;
    int opcode, event, error;
    return !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
           !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
}

class SdlSteps final : public PresenterSteps {
  public:
    explicit SdlSteps(SDL_Window* window) : window_(window) {}
    ~SdlSteps() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    Presenter* Made() const { return made_; }

    bool DirectRendering() override {
        // VELKARO_DIRECT_RENDERING=1 or 0 overrides what the X server says.
        if (const char* forced = SDL_getenv("VELKARO_DIRECT_RENDERING"); forced && *forced)
            return SDL_strcmp(forced, "0") != 0;
        return !XServerWithoutDirectRendering(window_);
    }

    RendererFacts MakeRenderer(bool accelerated) override {
        DropRenderer();
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // With pacing off, the renderer must not wait for vsync either; the hint
        // alone would lose to an SDL_RENDER_VSYNC in the environment.
        const bool vsync = !PacingOff();
        SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, vsync ? "1" : "0", SDL_HINT_OVERRIDE);
        renderer_ = SDL_CreateRenderer(
            window_, -1,
            accelerated ? SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0) : SDL_RENDERER_SOFTWARE);
        RendererFacts facts;
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info_) != 0) return facts;
        facts.made = true;
        facts.accelerated = (info_.flags & SDL_RENDERER_ACCELERATED) != 0;
        facts.name = info_.name;
        if (SDL_strncmp(info_.name, "opengl", 6) == 0) {
            // The renderer's context is current: ask OpenGL who draws.
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned GlRenderer = 0x1F01;
            if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                facts.glRenderer = reinterpret_cast<const char*>(get(GlRenderer));
        }
        return facts;
    }

    void DropRenderer() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }

    bool KeepRenderer() override {
        made_ = NewTexturePresenter(renderer_, (info_.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
        kind_ = PresenterKind::Texture;
        renderer_ = nullptr;
        return true;
    }

    bool MakeSurface() override {
        made_ = NewSurfacePresenter(window_);
        kind_ = PresenterKind::Surface;
        return made_ != nullptr;
    }

    bool OnWayland() override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
    }

    bool MakeWayland() override {
        made_ = NewWaylandPresenter(window_);
        kind_ = PresenterKind::Wayland;
        return made_ != nullptr;
    }

    PresenterKind Kind() const { return kind_; }

  private:
    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_RendererInfo info_{};
    Presenter* made_ = nullptr;
    PresenterKind kind_ = PresenterKind::Automatic;
};

}  // namespace

Presenter* ChoosePresenter(SDL_Window* window) {
    bool known = true;
    const char* asked = SDL_getenv("VELKARO_PRESENTER");
    PresenterKind kind = presenterkind::PresenterFromName(asked, &known);
    if (!known)
        std::fprintf(stderr, "velkaro: VELKARO_PRESENTER=%s is neither texture, surface nor wayland; choosing\n",
                     asked);
    SdlSteps steps(window);
    if (!presenterkind::ChoosePresenter(kind, steps)) return nullptr;
    // VELKARO_PRESENTER_REPORT=1 tells which one shows the picture.
    if (const char* report = SDL_getenv("VELKARO_PRESENTER_REPORT"); report && SDL_strcmp(report, "1") == 0)
        std::fprintf(stderr, "velkaro: presenter %s on %s%s\n", presenterkind::PresenterName(steps.Kind()),
                     SDL_GetCurrentVideoDriver(),
                     WaylandPresenterBuilt() ? "" : " (built without the Wayland presenter: XWayland on Wayland)");
    return steps.Made();
}

}  // namespace presenter
