#include "shown_picture.h"

#include <cstring>

namespace shownpicture {

ShownPicture::ShownPicture(const scaler::Format32& format, int bitsPerPixel)
    : format_(format), bits_(bitsPerPixel == 8 ? 8 : 32) {
    Rebuild();
}

void ShownPicture::SetFormat(const scaler::Format32& format) {
    format_ = format;
    Rebuild();
}

bool ShownPicture::SetPalette(const uint8_t* palette) {
    uint32_t before[256];
    std::memcpy(before, lookup_, sizeof lookup_);
    hasPalette_ = palette != nullptr;
    if (palette) std::memcpy(palette_, palette, sizeof palette_);
    Rebuild();
    return std::memcmp(before, lookup_, sizeof lookup_) != 0;
}

void ShownPicture::Rebuild() {
    if (hasPalette_) {
        scaler::BuildLookup(palette_, format_, lookup_);
    } else {
        for (uint32_t& colour : lookup_) colour = format_.opaque;
    }
}

bool ShownPicture::Relayout(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    if (oneToOne_) {
        layout_ = scaler::Layout{};
        oneToOne_ = false;
    }
    return scaler::Relayout(layout_, pictureWidth > 0 ? pictureWidth : 0, pictureHeight > 0 ? pictureHeight : 0,
                            screenWidth > 0 ? screenWidth : 0, screenHeight > 0 ? screenHeight : 0);
}

void ShownPicture::RelayoutOneToOne(int width, int height) {
    oneToOne_ = true;
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    layout_.pictureWidth = layout_.screenWidth = width;
    layout_.pictureHeight = layout_.screenHeight = height;
    layout_.place = {0, 0, width, height};
    layout_.columns.resize(size_t(width));
    layout_.rows.resize(size_t(height));
    scaler::SampleMap(width, width, layout_.columns.data());
    scaler::SampleMap(height, height, layout_.rows.data());
}

scaler::Rect ShownPicture::Scale(const DamagePicture& picture, const DamageRect& r,
                                 const scaler::Target& target) const {
    if (!picture.pixels || picture.width != layout_.pictureWidth || picture.height != layout_.pictureHeight ||
        layout_.place.w <= 0 || layout_.place.h <= 0)
        return {0, 0, 0, 0};
    if (bits_ == 8)
        return scaler::Scale8(layout_, picture.pixels, picture.pitch, target, r.left, r.top, r.right, r.bottom);
    return scaler::Scale32(layout_, picture.pixels, picture.pitch, lookup_, target, r.left, r.top, r.right, r.bottom);
}

int ShownPicture::Scale(const DamagePicture& picture, const DamageRegion& damage, const scaler::Target& target,
                        scaler::Rect written[DamageRegion::Capacity]) const {
    int n = 0;
    for (int i = 0; i < damage.count; ++i) {
        scaler::Rect out = Scale(picture, damage.rects[i], target);
        if (out.w > 0 && out.h > 0) written[n++] = out;
    }
    return n;
}

}  // namespace shownpicture
