#include "dib_picture.h"

#include <cstring>

namespace dibpicture {

static_assert(sizeof(DibColour) == 4, "a colour table entry is one little-endian word");

void ColourTable(const uint8_t* palette, DibColour table[256]) {
    uint32_t words[256] = {};
    if (palette) scaler::BuildLookup(palette, scaler::RgbQuad, words);
    std::memcpy(table, words, sizeof words);
}

int DibPitch(int width) { return (width + 3) & ~3; }

void DibPicture::SetPicture(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    picture_.assign(size_t(width_) * height_, 0);
}

void DibPicture::Layout(int clientWidth, int clientHeight) {
    bits_ = nullptr;
    scaler::Relayout(layout_, width_, height_, clientWidth > 0 ? clientWidth : 0, clientHeight > 0 ? clientHeight : 0);
}

void DibPicture::AttachBits(uint8_t* bits) {
    const scaler::Rect& p = layout_.place;
    bits_ = p.w > 0 && p.h > 0 && !picture_.empty() ? bits : nullptr;
    if (bits_) Scale(0, 0, width_, height_);
}

int DibPicture::Bars(scaler::Rect bars[4]) const { return scaler::Bars(layout_, bars); }

bool DibPicture::SetPalette(const uint8_t* palette) {
    DibColour next[256];
    ColourTable(palette, next);
    if (std::memcmp(next, colours_, sizeof next) == 0) return false;
    std::memcpy(colours_, next, sizeof next);
    return true;
}

int DibPicture::Update(const uint8_t* pixels, int pitch, const DamageRegion& damage, scaler::Rect* blits) {
    if (picture_.empty()) return 0;
    DamageCopy(damage, pixels, pitch, picture_.data(), width_);
    if (!bits_) return 0;
    int n = 0;
    for (int i = 0; i < damage.count; ++i) {
        const DamageRect& r = damage.rects[i];
        scaler::Rect s = Scale(r.left, r.top, r.right, r.bottom);
        if (s.w > 0 && s.h > 0) blits[n++] = s;
    }
    return n;
}

// The DIB holds the placement only: its pixel (0, 0) is the placement's corner.
scaler::Rect DibPicture::Scale(int left, int top, int right, int bottom) {
    const scaler::Rect& p = layout_.place;
    scaler::Target dib{bits_, DibPitch(p.w), p.x, p.y};
    return scaler::Scale8(layout_, picture_.data(), width_, dib, left, top, right, bottom);
}

}  // namespace dibpicture
