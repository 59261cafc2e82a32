#include "dib_picture.h"

#include <cstring>

namespace gdipicture {

void ColourTable(const uint8_t* palette, DibColour table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = palette ? DibColour{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], 0}
                           : DibColour{0, 0, 0, 0};
}

int DibPitch(int width) { return (width + 3) & ~3; }

void DibPicture::SetPicture(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    picture_.assign(size_t(width_) * height_, 0);
}

void DibPicture::Layout(int clientWidth, int clientHeight) {
    bits_ = nullptr;
    clientWidth_ = clientWidth > 0 ? clientWidth : 0;
    clientHeight_ = clientHeight > 0 ? clientHeight : 0;
    if (width_ == 0 || height_ == 0 || clientWidth_ == 0 || clientHeight_ == 0) {
        placement_ = {0, 0, clientWidth_, clientHeight_};
        columns_.clear();
        rows_.clear();
        return;
    }
    placement_ = screenmap::PictureRect(width_, height_, clientWidth_, clientHeight_);
    columns_.resize(size_t(placement_.w));
    rows_.resize(size_t(placement_.h));
    screenmap::SampleMap(placement_.w, width_, columns_.data());
    screenmap::SampleMap(placement_.h, height_, rows_.data());
}

void DibPicture::AttachBits(uint8_t* bits) {
    bits_ = columns_.empty() ? nullptr : bits;
    if (bits_) Scale(0, 0, width_, height_);
}

int DibPicture::Bars(screenmap::PixelRect bars[4]) const {
    const screenmap::PixelRect& p = placement_;
    const screenmap::PixelRect all[4] = {{0, 0, clientWidth_, p.y},
                                         {0, p.y + p.h, clientWidth_, clientHeight_ - p.y - p.h},
                                         {0, p.y, p.x, p.h},
                                         {p.x + p.w, p.y, clientWidth_ - p.x - p.w, p.h}};
    int n = 0;
    for (const screenmap::PixelRect& bar : all)
        if (bar.w > 0 && bar.h > 0) bars[n++] = bar;
    return n;
}

bool DibPicture::SetPalette(const uint8_t* palette) {
    DibColour next[256];
    ColourTable(palette, next);
    if (std::memcmp(next, colours_, sizeof next) == 0) return false;
    std::memcpy(colours_, next, sizeof next);
    return true;
}

int DibPicture::Update(const uint8_t* pixels, int pitch, const DamageRegion& damage, screenmap::PixelRect* blits) {
    if (picture_.empty()) return 0;
    DamageCopy(damage, pixels, pitch, picture_.data(), width_);
    if (!bits_) return 0;
    int n = 0;
    for (int i = 0; i < damage.count; ++i) {
        const DamageRect& r = damage.rects[i];
        screenmap::PixelRect s = Scale(r.left, r.top, r.right, r.bottom);
        if (s.w > 0 && s.h > 0) blits[n++] = s;
    }
    return n;
}

// Picture rectangle [left, right) x [top, bottom) into the DIB; the client
// rectangle it covers.
screenmap::PixelRect DibPicture::Scale(int left, int top, int right, int bottom) {
    screenmap::PixelRect s = screenmap::ScreenRectOf(placement_, width_, height_, left, top, right, bottom);
    int x0 = s.x - placement_.x, y0 = s.y - placement_.y;
    int pitch = DibPitch(placement_.w);
    for (int y = y0; y < y0 + s.h; ++y) {
        const uint8_t* from = picture_.data() + size_t(rows_[y]) * width_;
        uint8_t* to = bits_ + size_t(y) * pitch;
        for (int x = x0; x < x0 + s.w; ++x) to[x] = from[columns_[x]];
    }
    return s;
}

}  // namespace gdipicture
