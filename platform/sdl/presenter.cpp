// What both presenters share: when to redraw everything, and the palette
// lookup.
#include "presenter.h"

namespace sdlpresent {

const SdlCalls Sdl = {SDL_CreateTexture, SDL_LockTexture,           SDL_RenderCopy,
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
        lost_ = picture.width > 0 && picture.height > 0 &&
                !Convert(picture, {0, 0, picture.width, picture.height});
    if (!Send()) lost_ = true;
    return !lost_;
}

void BuildLookup(const PALETTEENTRY* palette, const SDL_PixelFormat* format, uint32_t lookup[256]) {
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        if (palette) {
            r = palette[i].peRed;
            g = palette[i].peGreen;
            b = palette[i].peBlue;
        } else {
            r = g = b = uint8_t(i);  // no palette attached yet: a grey ramp
        }
        lookup[i] = format ? SDL_MapRGB(format, r, g, b) : 0xFF000000u | uint32_t(r) << 16 | g << 8 | b;
    }
}

}  // namespace sdlpresent
