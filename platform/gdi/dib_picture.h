// The picture as velkaro.scr's window shows it, in plain types so that it
// is tested without Windows: where the program's 8-bit picture lies in the
// client area, and its pixels scaled by the common scaler into an 8-bit DIB
// section of the placement's size whose colour table is the palette. The
// picture itself is the layer's (win_ShownPicture); the back end makes the DIB
// section and blits what Update returns.
#pragma once
#include <cstdint>

#include "damage.h"
#include "scaler.h"
#include "shown_picture.h"

namespace dibpicture {

// One entry of a DIB's colour table, laid out as RGBQUAD.
struct DibColour {
    uint8_t blue, green, red, reserved;
};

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
    // DibPitch; null when it has none. Fills it from the picture, black
    // (index 0) where there is none of this size yet.
    void AttachBits(uint8_t* bits, const DamagePicture& picture);
    bool HasBits() const { return bits_ != nullptr; }

    // The black bars around the picture in the client area; returns how
    // many of the four there are.
    int Bars(scaler::Rect bars[4]) const { return shown_.Bars(bars); }

    // A new palette (entries of red, green, blue and flags; null for none:
    // black); true when the colour table changed, which the back end then hands
    // to its DIB section.
    bool SetPalette(const uint8_t* palette);
    const DibColour* Colours() const { return colours_; }

    // The program presented: scales what changed into the DIB. Returns how
    // many client rectangles (at most damage.count) the back end must blit,
    // from DIB offset (x - Placement().x, y - Placement().y).
    int Update(const DamagePicture& picture, const DamageRegion& damage, scaler::Rect* blits);

    const scaler::Rect& Placement() const { return shown_.Place(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    scaler::Target Dib() const;

    int width_ = 0, height_ = 0;
    // The colour table's words are RGBQUADs; the DIB holds indices.
    shownpicture::ShownPicture shown_{scaler::RgbQuad, 8};
    uint8_t* bits_ = nullptr;
    DibColour colours_[256] = {};
};

}  // namespace dibpicture
