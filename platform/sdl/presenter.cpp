// What every presenter shares: when to redraw everything, and the palette
// lookup.
#include "presenter.h"

#include "pacing.h"

namespace presenter {

const SdlCalls Sdl = {SDL_CreateTexture, SDL_LockTexture,         SDL_RenderCopy,
                      SDL_LockSurface,   SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects};

void Presenter::Update(const Picture& picture, const DamageRegion& damage) {
    if (lost_) return;  // Show converts all of it
    for (int i = 0; i < damage.count; ++i)
        if (!Convert(picture, damage.rects[i])) {
            lost_ = true;
            return;
        }
}

void Presenter::RendererReset(bool) { lost_ = true; }

bool Presenter::Show(const Picture& picture) {
    // The damage of earlier frames is gone by now; the back end's copy of
    // the picture is whole.
    if (lost_)
        lost_ = picture.width > 0 && picture.height > 0 && !Convert(picture, {0, 0, picture.width, picture.height});
    if (!Send()) lost_ = true;
    return !lost_;
}

void BuildLookup(const PaletteColour* palette, const SDL_PixelFormat* format, uint32_t lookup[256]) {
    static_assert(sizeof(PaletteColour) == 4, "red, green, blue and flags, as scaler::BuildLookup reads them");
    uint8_t grey[256 * 4];
    if (!palette) {
        // No palette attached yet: a grey ramp.
        for (int i = 0; i < 256; ++i) grey[4 * i] = grey[4 * i + 1] = grey[4 * i + 2] = uint8_t(i);
    }
    scaler::Format32 f = scaler::Xrgb8888;
    if (format) f = {format->Rshift, format->Gshift, format->Bshift, format->Amask};
    scaler::BuildLookup(palette ? reinterpret_cast<const uint8_t*>(palette) : grey, f, lookup);
}

bool PacingOff() {
    static const bool off = pacing::Off(SDL_getenv("VELKARO_VSYNC")) || pacing::Off(SDL_getenv("SDL_RENDER_VSYNC"));
    return off;
}

}  // namespace presenter
