// The picture as velkaro.scr's window shows it, in plain types so that it
// is tested without Windows: a copy of the program's 8-bit picture, where
// it lies in the client area, and its pixels scaled by the common scaler
// into an 8-bit DIB section of the placement's size whose colour table is
// the palette. The back end makes the DIB section and blits what Update returns.
#pragma once
#include <cstdint>
#include <vector>

#include "damage.h"
#include "scaler.h"

namespace dibpicture {

// One entry of a DIB's colour table, laid out as RGBQUAD.
struct DibColour {
    uint8_t blue, green, red, reserved;
};

// The colour table of a palette of 256 entries of red, green, blue and
// flags (PALETTEENTRY); all black for none.
void ColourTable(const uint8_t* palette, DibColour table[256]);

// Bytes in a row of an 8-bit DIB of this width: rows start on 4 bytes.
int DibPitch(int width);

class DibPicture {
  public:
    // A new picture of this size, black; Layout follows.
    void SetPicture(int width, int height);

    // The picture in a client area of this size: placed as large as its
    // shape allows, with bars around it. The DIB section the back end makes
    // next is Placement().w x Placement().h.
    void Layout(int clientWidth, int clientHeight);

    // The back end's DIB section for the current layout, rows top-down at
    // DibPitch; null when it has none. Fills it from the picture.
    void AttachBits(uint8_t* bits);
    bool HasBits() const { return bits_ != nullptr; }

    // The black bars around the picture in the client area; returns how
    // many of the four there are.
    int Bars(scaler::Rect bars[4]) const;

    // A new palette; true when the colour table changed, which the back end
    // then hands to its DIB section.
    bool SetPalette(const uint8_t* palette);
    const DibColour* Colours() const { return colours_; }

    // The program presented: copies what changed and scales it into the
    // DIB. Returns how many client rectangles (at most damage.count) the
    // back end must blit, from DIB offset (x - Placement().x, y - Placement().y).
    int Update(const uint8_t* pixels, int pitch, const DamageRegion& damage, scaler::Rect* blits);

    const scaler::Rect& Placement() const { return layout_.place; }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    scaler::Rect Scale(int left, int top, int right, int bottom);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> picture_;
    scaler::Layout layout_;
    uint8_t* bits_ = nullptr;
    DibColour colours_[256] = {};
};

}  // namespace dibpicture
