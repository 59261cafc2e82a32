// What every presenter shares: when to redraw everything.
#include "presenter.h"

#include "pacing.h"

namespace presenter {

const SdlCalls Sdl = {SDL_CreateTexture, SDL_LockTexture,         SDL_RenderCopy,
                      SDL_LockSurface,   SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects};

void Presenter::Update(const DamagePicture& picture, const DamageRegion& damage) {
    if (lost_) return;  // Show converts all of it
    if (!Convert(picture, damage)) lost_ = true;
}

void Presenter::RendererReset(bool) { lost_ = true; }

bool Presenter::Show(const DamagePicture& picture) {
    // The damage of earlier frames is gone by now; the layer's picture is whole.
    if (lost_) {
        DamageRegion all;
        DamageSetAll(all, picture.width, picture.height);
        lost_ = picture.pixels && !Convert(picture, all);
    }
    if (!Send()) lost_ = true;
    return !lost_;
}

scaler::Format32 FormatOf(const SDL_PixelFormat* format) {
    return {format->Rshift, format->Gshift, format->Bshift, format->Amask};
}

bool PacingOff() {
    static const bool off = pacing::Off(SDL_getenv("VELKARO_VSYNC")) || pacing::Off(SDL_getenv("SDL_RENDER_VSYNC"));
    return off;
}

}  // namespace presenter
