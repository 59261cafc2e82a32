#include "dib_picture.h"

#include <cstring>

namespace dibpicture {

static_assert(sizeof(DibColour) == 4, "a colour table entry is one little-endian word");

int DibPitch(int width) { return (width + 3) & ~3; }

void DibPicture::SetPicture(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
}

void DibPicture::Layout(int clientWidth, int clientHeight) {
    bits_ = nullptr;
    shown_.Relayout(width_, height_, clientWidth, clientHeight);
}

void DibPicture::AttachBits(uint8_t* bits, const DamagePicture& picture) {
    const scaler::Rect& p = shown_.Place();
    bits_ = p.w > 0 && p.h > 0 && width_ > 0 ? bits : nullptr;
    if (!bits_) return;
    // Rows only: the padding is the back end's.
    for (int y = 0; y < p.h; ++y) std::memset(bits_ + size_t(y) * DibPitch(p.w), 0, size_t(p.w));
    DamageRegion all;
    DamageSetAll(all, width_, height_);
    scaler::Rect written[DamageRegion::Capacity];
    shown_.Scale(picture, all, Dib(), written);
}

bool DibPicture::SetPalette(const uint8_t* palette) {
    if (!shown_.SetPalette(palette)) return false;
    std::memcpy(colours_, shown_.Lookup(), sizeof colours_);
    return true;
}

int DibPicture::Update(const DamagePicture& picture, const DamageRegion& damage, scaler::Rect* blits) {
    if (!bits_) return 0;
    return shown_.Scale(picture, damage, Dib(), blits);
}

// The DIB holds the placement only: its pixel (0, 0) is the placement's corner.
scaler::Target DibPicture::Dib() const {
    const scaler::Rect& p = shown_.Place();
    return {bits_, DibPitch(p.w), p.x, p.y};
}

}  // namespace dibpicture
