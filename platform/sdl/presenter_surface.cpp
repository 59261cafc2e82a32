// The picture scaled by the CPU straight into the window's own framebuffer
// (the X server's shared memory), sending only the rectangles that changed.
// For displays without a GPU, where a renderer would recomposite the whole
// window in software on every frame. On X11 the framebuffer is our own,
// which sends without waiting for the server.
#include <memory>

#include "presenter.h"
#include "shown_picture.h"
#include "x11_framebuffer.h"

namespace presenter {

namespace {

class SurfacePresenter final : public Presenter {
  public:
    SurfacePresenter(SDL_Window* window, const SdlCalls& sdl, x11framebuffer::Framebuffer* x11)
        : sdl_(sdl), window_(window), x11_(x11) {}

    bool Vsync() const override { return false; }

    bool SetPicture(int width, int height) override {
        width_ = width;
        height_ = height;
        if (!Place()) return false;
        Clear();
        return true;
    }

    void SetPalette(const PaletteColour* palette) override {
        shown_.SetPalette(reinterpret_cast<const uint8_t*>(palette));
    }

    void Relayout(const DamagePicture& picture) override {
        if (!Place()) return;
        Clear();
        DamageRegion all;
        DamageSetAll(all, picture.width, picture.height);
        if (!Convert(picture, all)) Lost();
    }

    void WindowExposed() override { whole_ = true; }

  private:
    // Takes the window's framebuffer and lays the picture out in it; the
    // sample maps are made here, once per layout, never per frame.
    bool Place() {
        surface_ = Framebuffer();
        if (!surface_ || surface_->format->BytesPerPixel != 4) {
            surface_ = nullptr;
            return false;
        }
        shown_.SetFormat(FormatOf(surface_->format));
        shown_.Relayout(width_, height_, surface_->w, surface_->h);
        return true;
    }

    SDL_Surface* Framebuffer() { return x11_ ? x11_->Surface() : SDL_GetWindowSurface(window_); }

    // Black everywhere: the bars, and the picture until it is drawn.
    void Clear() {
        if (!surface_) return;
        if (sdl_.LockSurface(surface_) != 0) {
            Lost();
            return;
        }
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
        SDL_UnlockSurface(surface_);
        whole_ = true;
    }

    bool Convert(const DamagePicture& picture, const DamageRegion& damage) override {
        if (Framebuffer() != surface_) {
            // SDL replaced the framebuffer (its size changed): everything in
            // the old one is lost.
            if (Place()) Clear();
            return false;
        }
        if (!surface_) return false;
        if (sdl_.LockSurface(surface_) != 0) return false;
        scaler::Rect written[DamageRegion::Capacity];
        int n = shown_.Scale(picture, damage, {surface_->pixels, surface_->pitch}, written);
        SDL_UnlockSurface(surface_);
        for (int i = 0; i < n; ++i) {
            const scaler::Rect& w = written[i];
            DamageAdd(pending_, {w.x, w.y, w.x + w.w, w.y + w.h}, surface_->w, surface_->h);
        }
        return true;
    }

    bool Send() override {
        if (!surface_) return false;
        int result = 0;
        if (whole_) {
            result = x11_ ? x11_->Send(nullptr, 0) : sdl_.UpdateWindowSurface(window_);
        } else if (pending_.count > 0) {
            SDL_Rect rects[DamageRegion::Capacity];
            for (int i = 0; i < pending_.count; ++i) {
                const DamageRect& r = pending_.rects[i];
                rects[i] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
            }
            result = x11_ ? x11_->Send(rects, pending_.count)
                          : sdl_.UpdateWindowSurfaceRects(window_, rects, pending_.count);
        }
        DamageClear(pending_);
        whole_ = result != 0;  // the bars may be missing too
        return result == 0;
    }

    const SdlCalls& sdl_;
    SDL_Window* window_;
    std::unique_ptr<x11framebuffer::Framebuffer> x11_;  // null: SDL's framebuffer
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    // Where the picture lies in the framebuffer, its sample maps and colours.
    shownpicture::ShownPicture shown_{scaler::Xrgb8888};
    bool whole_ = true;     // send the whole window, bars included
    DamageRegion pending_;  // window rectangles drawn since the last Show
};

}  // namespace

Presenter* NewSurfacePresenter(SDL_Window* window, const SdlCalls& sdl) {
    // Without this SDL backs the framebuffer with a renderer of its own,
    // which is the cost this presenter exists to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Tests that fail SDL's calls get SDL's framebuffer.
    x11framebuffer::Framebuffer* x11 = &sdl == &Sdl ? x11framebuffer::Framebuffer::For(window) : nullptr;
    SDL_Surface* surface = x11 ? x11->Surface() : SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) {
        delete x11;
        return nullptr;
    }
    return new SurfacePresenter(window, sdl, x11);
}

}  // namespace presenter
