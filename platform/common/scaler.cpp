#include "scaler.h"

#include <cstring>

#include "modes.h"

namespace scaler {

Rect PictureRect(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return {0, 0, screenWidth > 0 ? screenWidth : 0, screenHeight > 0 ? screenHeight : 0};
    int num, den;
    modes::DisplayAspect(pictureWidth, pictureHeight, &num, &den);
    Rect rect;
    if (int64_t(screenWidth) * den >= int64_t(screenHeight) * num) {
        rect.h = screenHeight;
        rect.w = int((2 * int64_t(screenHeight) * num + den) / (2 * int64_t(den)));
    } else {
        rect.w = screenWidth;
        rect.h = int((2 * int64_t(screenWidth) * den + num) / (2 * int64_t(num)));
    }
    rect.x = (screenWidth - rect.w) / 2;
    rect.y = (screenHeight - rect.h) / 2;
    return rect;
}

int SampleAt(int offset, int extent, int size) {
    if (offset < 0 || extent <= 0 || size <= 0) return 0;
    // Exact integers: the centre of screen pixel `offset` is at
    // (offset + 1/2) * size / extent picture pixels.
    int64_t p = (2 * int64_t(offset) + 1) * size / (2 * int64_t(extent));
    return p >= size ? size - 1 : int(p);
}

int FirstOffset(int p, int extent, int size) {
    // The least offset with (2 * offset + 1) * size >= 2 * p * extent.
    int64_t n = 2 * int64_t(p) * extent - size;
    if (n <= 0) return 0;
    int64_t d = 2 * int64_t(size);
    return int((n + d - 1) / d);
}

namespace {

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

int ScreenAxis(int p, int origin, int extent, int size) {
    if (extent <= 0 || size <= 0) return origin;
    p = Clamp(p, 0, size - 1);
    int first = FirstOffset(p, extent, size), last = FirstOffset(p + 1, extent, size);
    if (first < last) return origin + (first + last) / 2;
    // Shown nowhere: of the two neighbours, the one whose centre lies nearer.
    auto distance = [&](int c) {
        int64_t d = (2 * int64_t(c) + 1) * size - (2 * int64_t(p) + 1) * extent;
        return d < 0 ? -d : d;
    };
    int before = Clamp(first - 1, 0, extent - 1), after = Clamp(first, 0, extent - 1);
    return origin + (distance(after) < distance(before) ? after : before);
}

// The screen pixels [*first, *last) that show picture pixels [from, to).
void ScreenSpan(int from, int to, int origin, int extent, int size, int* first, int* last) {
    if (from < 0) from = 0;
    if (to > size) to = size;
    if (size <= 0 || extent <= 0 || from >= to) {
        *first = *last = origin;
        return;
    }
    *first = origin + FirstOffset(from, extent, size);
    *last = origin + FirstOffset(to, extent, size);
}

}  // namespace

void PictureFromScreen(const Rect& place, int pictureWidth, int pictureHeight, int sx, int sy, int* px, int* py) {
    *px = SampleAt(sx - place.x, place.w, pictureWidth);
    *py = SampleAt(sy - place.y, place.h, pictureHeight);
}

void ScreenFromPicture(const Rect& place, int pictureWidth, int pictureHeight, int px, int py, int* sx, int* sy) {
    *sx = ScreenAxis(px, place.x, place.w, pictureWidth);
    *sy = ScreenAxis(py, place.y, place.h, pictureHeight);
}

Rect ScreenRectOf(const Rect& place, int pictureWidth, int pictureHeight, int left, int top, int right, int bottom) {
    int x0, x1, y0, y1;
    ScreenSpan(left, right, place.x, place.w, pictureWidth, &x0, &x1);
    ScreenSpan(top, bottom, place.y, place.h, pictureHeight, &y0, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void SampleMap(int extent, int size, int* map) {
    for (int s = 0; s < extent; ++s) map[s] = SampleAt(s, extent, size);
}

bool Relayout(Layout& layout, int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    if (layout.pictureWidth == pictureWidth && layout.pictureHeight == pictureHeight &&
        layout.screenWidth == screenWidth && layout.screenHeight == screenHeight)
        return false;
    layout.pictureWidth = pictureWidth;
    layout.pictureHeight = pictureHeight;
    layout.screenWidth = screenWidth;
    layout.screenHeight = screenHeight;
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        layout.place = {0, 0, 0, 0};
        layout.columns.clear();
        layout.rows.clear();
        return true;
    }
    layout.place = PictureRect(pictureWidth, pictureHeight, screenWidth, screenHeight);
    layout.columns.resize(size_t(layout.place.w));
    layout.rows.resize(size_t(layout.place.h));
    SampleMap(layout.place.w, pictureWidth, layout.columns.data());
    SampleMap(layout.place.h, pictureHeight, layout.rows.data());
    return true;
}

int Bars(const Layout& layout, Rect bars[4]) {
    const Rect& p = layout.place;
    const int w = layout.screenWidth, h = layout.screenHeight;
    if (w <= 0 || h <= 0) return 0;
    if (p.w <= 0 || p.h <= 0) {
        bars[0] = {0, 0, w, h};
        return 1;
    }
    const Rect all[4] = {
        {0, 0, w, p.y}, {0, p.y + p.h, w, h - p.y - p.h}, {0, p.y, p.x, p.h}, {p.x + p.w, p.y, w - p.x - p.w, p.h}};
    int n = 0;
    for (const Rect& bar : all)
        if (bar.w > 0 && bar.h > 0) bars[n++] = bar;
    return n;
}

namespace {

// One loop for both pixel sizes; the column map is skipped where a row is
// shown at its own width, the common case of a mode as wide as the place.
template <typename Pixel>
Rect Scale(const Layout& layout, const uint8_t* picture, ptrdiff_t pitch, const uint32_t* __restrict lookup,
           const Target& target, int left, int top, int right, int bottom) {
    const Rect& place = layout.place;
    Rect out = ScreenRectOf(place, layout.pictureWidth, layout.pictureHeight, left, top, right, bottom);
    if (out.w <= 0 || out.h <= 0) return {out.x, out.y, 0, 0};
    const int* __restrict columns = layout.columns.data() + (out.x - place.x);
    const int* __restrict rows = layout.rows.data() + (out.y - place.y);
    const bool sameWidth = place.w == layout.pictureWidth;
    const int w = out.w;
    for (int y = 0; y < out.h; ++y) {
        const uint8_t* __restrict src = picture + ptrdiff_t(rows[y]) * pitch;
        Pixel* __restrict dst = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(target.pixels) +
                                                         ptrdiff_t(out.y + y - target.originY) * target.pitch) +
                                (out.x - target.originX);
        if constexpr (sizeof(Pixel) == 4) {
            if (sameWidth) {
                src += out.x - place.x;
                for (int x = 0; x < w; ++x) dst[x] = lookup[src[x]];
            } else {
                for (int x = 0; x < w; ++x) dst[x] = lookup[src[columns[x]]];
            }
        } else {
            if (sameWidth)
                std::memcpy(dst, src + (out.x - place.x), size_t(w));
            else
                for (int x = 0; x < w; ++x) dst[x] = src[columns[x]];
        }
    }
    return out;
}

}  // namespace

Rect Scale32(const Layout& layout, const uint8_t* picture, ptrdiff_t pitch, const uint32_t lookup[256],
             const Target& target, int left, int top, int right, int bottom) {
    return Scale<uint32_t>(layout, picture, pitch, lookup, target, left, top, right, bottom);
}

Rect Scale8(const Layout& layout, const uint8_t* picture, ptrdiff_t pitch, const Target& target, int left, int top,
            int right, int bottom) {
    return Scale<uint8_t>(layout, picture, pitch, nullptr, target, left, top, right, bottom);
}

void BuildLookup(const uint8_t* palette, const Format32& format, uint32_t lookup[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = palette + 4 * i;
        lookup[i] = format.opaque | uint32_t(e[0]) << format.redShift | uint32_t(e[1]) << format.greenShift |
                    uint32_t(e[2]) << format.blueShift;
    }
}

}  // namespace scaler
