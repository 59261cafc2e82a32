// The one scaler of every back end with a real screen: where the picture of
// the current mode lies on a screen (the largest area of its shape, centred,
// the rest black bars), which picture pixel each screen pixel shows (nearest
// neighbour, sampled at the screen pixel's centre), and the scaling of a
// changed rectangle through a palette lookup into a back end's pixels.
// Screen here means the area a back end draws into (a window's client area,
// a canvas, a buffer), in its device pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scaler {

struct Rect {
    int x, y, w, h;
};

// The largest rectangle of the picture's shape centred in the screen.
Rect PictureRect(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// Along one axis of a picture of `size` pixels drawn `extent` screen pixels
// long: the picture pixel shown at screen offset `offset` (clamped into the
// picture), and the first offset showing picture pixel p or one after it.
int SampleAt(int offset, int extent, int size);
int FirstOffset(int p, int extent, int size);

// The picture pixel shown at screen pixel (sx, sy), clamped into the
// picture; positions in the bars give the nearest edge pixel.
void PictureFromScreen(const Rect& place, int pictureWidth, int pictureHeight, int sx, int sy, int* px, int* py);

// The screen pixel in the middle of those showing picture pixel (px, py),
// clamped into the picture. Where the picture is shown smaller than its
// mode some pixels are shown nowhere: then the nearest screen pixel.
void ScreenFromPicture(const Rect& place, int pictureWidth, int pictureHeight, int px, int py, int* sx, int* sy);

// The screen rectangle whose pixels show picture rectangle (left, top,
// right, bottom), right and bottom exclusive, clipped to the picture: no
// pixel more (it would be sent for nothing), none less (it would keep the
// old picture).
Rect ScreenRectOf(const Rect& place, int pictureWidth, int pictureHeight, int left, int top, int right, int bottom);

// For each of `extent` screen pixels along an axis, the picture pixel it
// shows.
void SampleMap(int extent, int size, int* map);

// A picture laid out on a screen, with the maps a scaler reads. Made again
// only when the picture or the screen changes size, never per frame.
struct Layout {
    int pictureWidth = 0, pictureHeight = 0;
    int screenWidth = 0, screenHeight = 0;
    Rect place{0, 0, 0, 0};
    std::vector<int> columns, rows;  // offset in place -> picture pixel
};

// Lays a picture out on a screen; true when anything changed. A picture or
// screen of no pixels gives an empty place (all bars).
bool Relayout(Layout& layout, int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// The black bars around the place: up to four rectangles, none empty.
int Bars(const Layout& layout, Rect bars[4]);

// Where a back end's pixels lie: screen pixel (x, y) is at
// pixels + (y - originY) * pitch + (x - originX) * pixel size. A buffer of
// the whole screen has origin 0; one of only the place has the place's.
struct Target {
    void* pixels;
    ptrdiff_t pitch;  // bytes
    int originX = 0, originY = 0;
};

// Scales picture rectangle (left, top, right, bottom) of `picture` (one
// byte per pixel, `pitch` bytes a row) into the target, each pixel through
// the lookup (32 bits a pixel) or as its index (8 bits a pixel, for a
// target with a colour table of its own). Returns the screen rectangle
// written, empty when no screen pixel shows the rectangle.
Rect Scale32(const Layout& layout, const uint8_t* picture, ptrdiff_t pitch, const uint32_t lookup[256],
             const Target& target, int left, int top, int right, int bottom);
Rect Scale8(const Layout& layout, const uint8_t* picture, ptrdiff_t pitch, const Target& target, int left, int top,
            int right, int bottom);

// Where red, green and blue lie in a 32-bit pixel, and the bits that make
// it opaque.
struct Format32 {
    int redShift, greenShift, blueShift;
    uint32_t opaque;
};
// XRGB8888 and ARGB8888 (wl_shm, SDL's usual window formats), and a GDI
// colour table's RGBQUAD read as a little-endian word.
constexpr Format32 Xrgb8888{16, 8, 0, 0xFF000000u};
constexpr Format32 RgbQuad{16, 8, 0, 0};
// A canvas's ImageData: bytes R, G, B, A, read as a little-endian word.
constexpr Format32 CanvasRgba{0, 8, 16, 0xFF000000u};

// The 256 pixels of a palette of four bytes an entry (red, green, blue,
// flags: PALETTEENTRY's layout) in the given format.
void BuildLookup(const uint8_t* palette, const Format32& format, uint32_t lookup[256]);

}  // namespace scaler
