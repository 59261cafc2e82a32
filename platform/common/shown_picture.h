// The program's picture as one screen shows it: where it lies (its place,
// black bars around it), its colours in the screen's pixel format, and the
// scaling of what changed into the screen's pixels. Back ends read the
// picture from the layer's front surface each time (win_ShownPicture) and
// keep no copy of it; the pixels they draw into are their own.
#pragma once
#include <cstdint>

#include "../portable/damage.h"
#include "scaler.h"

namespace shownpicture {

class ShownPicture {
  public:
    // Screen pixels of 32 bits in `format`, or of 8 (the picture's indices,
    // for a screen whose colour table is Lookup(), in `format`).
    explicit ShownPicture(const scaler::Format32& format, int bitsPerPixel = 32);

    // The screen's pixels changed format (a new framebuffer): the lookup follows.
    void SetFormat(const scaler::Format32& format);

    // 256 entries of red, green, blue and flags (PALETTEENTRY's layout), or
    // null while the program has none: then every index is black. True when
    // the lookup changed. A copy is kept for SetFormat.
    bool SetPalette(const uint8_t* palette);
    const uint32_t* Lookup() const { return lookup_; }
    uint32_t Black() const { return format_.opaque; }

    // A picture of this size on a screen of this size: the largest place of
    // its shape, centred. True when anything changed.
    bool Relayout(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);
    // A picture on a screen of its own size, pixel for pixel, for a screen
    // that something else (a GPU) scales.
    void RelayoutOneToOne(int width, int height);

    const scaler::Rect& Place() const { return layout_.place; }
    int Width() const { return layout_.pictureWidth; }
    int Height() const { return layout_.pictureHeight; }
    // The black bars around the place: up to four, none empty.
    int Bars(scaler::Rect bars[4]) const { return scaler::Bars(layout_, bars); }

    // Scales picture rectangles into the screen's pixels at `target`. A
    // picture of another size than laid out, or without pixels, writes
    // nothing. Returns the screen rectangles written, one for each damage
    // rectangle that some screen pixel shows, none empty.
    int Scale(const DamagePicture& picture, const DamageRegion& damage, const scaler::Target& target,
              scaler::Rect written[DamageRegion::Capacity]) const;
    // One rectangle: the one written, empty where none was.
    scaler::Rect Scale(const DamagePicture& picture, const DamageRect& rect, const scaler::Target& target) const;

  private:
    void Rebuild();

    scaler::Format32 format_;
    int bits_;
    bool oneToOne_ = false;
    bool hasPalette_ = false;
    uint8_t palette_[256 * 4] = {};
    uint32_t lookup_[256];
    scaler::Layout layout_;
};

}  // namespace shownpicture
