#include "damage.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

int64_t Area(const DamageRect& r) { return DamageEmpty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top); }

DamageRect Union(const DamageRect& a, const DamageRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Contains(const DamageRect& outer, const DamageRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Merging costs the area the bounding box adds over the two rectangles; a
// moved sprite's old and new places overlap, so they merge for free.
int64_t MergeCost(const DamageRect& a, const DamageRect& b) { return Area(Union(a, b)) - Area(a) - Area(b); }

void RemoveAt(DamageRegion& region, int i) { region.rects[i] = region.rects[--region.count]; }

// Rows of a frame's writes are a few dozen bytes: compared eight at a time
// inline, rather than a library call for each stretch of each row.
inline uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The first x in [from, to) where the rows differ, or `to`.
inline int FirstDifference(const uint8_t* a, const uint8_t* b, int from, int to) {
    int x = from;
    for (; x + 8 <= to; x += 8)
        if (uint64_t d = Word(a + x) ^ Word(b + x)) return x + __builtin_ctzll(d) / 8;
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// One past the last x in [from, to) where the rows differ, or `from`.
inline int LastDifference(const uint8_t* a, const uint8_t* b, int from, int to) {
    int x = to;
    for (; x - 8 >= from; x -= 8)
        if (uint64_t d = Word(a + x - 8) ^ Word(b + x - 8)) return x - __builtin_clzll(d) / 8;
    while (x > from && a[x - 1] == b[x - 1]) --x;
    return x;
}

// The bounding box of the pixels in r where a differs from b.
DamageRect DifferenceBounds(const DamagePicture& a, const DamagePicture& b, const DamageRect& r) {
    auto rowA = [&](int y) { return a.pixels + static_cast<size_t>(y) * a.pitch; };
    auto rowB = [&](int y) { return b.pixels + static_cast<size_t>(y) * b.pitch; };
    int top = r.top, bottom = r.bottom;
    int left = r.right, right = r.left;
    for (; top < bottom; ++top) {
        left = FirstDifference(rowA(top), rowB(top), r.left, r.right);
        if (left < r.right) break;
    }
    if (top == bottom) return {0, 0, 0, 0};
    right = LastDifference(rowA(top), rowB(top), left, r.right);
    for (; bottom - 1 > top; --bottom)
        if (FirstDifference(rowA(bottom - 1), rowB(bottom - 1), r.left, r.right) < r.right) break;
    // Most rows hold nothing new outside what is known: only the stretches
    // beyond it are looked at.
    for (int y = top + 1; y < bottom; ++y) {
        const uint8_t* pa = rowA(y);
        const uint8_t* pb = rowB(y);
        if (left > r.left) left = std::min(left, FirstDifference(pa, pb, r.left, left));
        if (right < r.right) right = std::max(right, LastDifference(pa, pb, right, r.right));
    }
    return {left, top, right, bottom};
}

}  // namespace

void DamageAdd(DamageRegion& region, DamageRect r, int width, int height) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (DamageEmpty(r)) return;
    for (;;) {
        bool merged = false;
        for (int i = 0; i < region.count; ++i) {
            const DamageRect& old = region.rects[i];
            if (Contains(old, r)) return;
            if (Contains(r, old) || MergeCost(old, r) <= 0) {
                r = Union(old, r);
                RemoveAt(region, i);
                merged = true;
                break;
            }
        }
        if (merged) continue;  // the larger rectangle may now reach others
        if (region.count < DamageRegion::Capacity) break;
        int best = 0;
        for (int i = 1; i < region.count; ++i)
            if (MergeCost(region.rects[i], r) < MergeCost(region.rects[best], r)) best = i;
        r = Union(region.rects[best], r);
        RemoveAt(region, best);
    }
    region.rects[region.count++] = r;
}

void DamageAddRegion(DamageRegion& region, const DamageRegion& more, int width, int height) {
    for (int i = 0; i < more.count; ++i) DamageAdd(region, more.rects[i], width, height);
}

void DamageSetAll(DamageRegion& region, int width, int height) {
    region.count = 0;
    DamageAdd(region, {0, 0, width, height}, width, height);
}

void DamageCopy(const DamageRegion& region, const uint8_t* from, int fromPitch, uint8_t* to, int toPitch) {
    for (int i = 0; i < region.count; ++i) {
        const DamageRect& r = region.rects[i];
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(to + size_t(y) * toPitch + r.left, from + size_t(y) * fromPitch + r.left,
                        size_t(r.right - r.left));
    }
}

int64_t DamageArea(const DamageRegion& region) {
    // Inclusion by sweeping rows: the list is short, so this stays cheap.
    int64_t area = 0;
    int top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < region.count; ++i) {
        top = std::min(top, region.rects[i].top);
        bottom = std::max(bottom, region.rects[i].bottom);
    }
    for (int y = top; y < bottom; ++y) {
        struct Span {
            int from, to;
        } spans[DamageRegion::Capacity];
        int n = 0;
        for (int i = 0; i < region.count; ++i) {
            const DamageRect& r = region.rects[i];
            if (y >= r.top && y < r.bottom) spans[n++] = {r.left, r.right};
        }
        for (int i = 1; i < n; ++i)  // at most Capacity spans: insertion sort
            for (int j = i; j > 0 && spans[j].from < spans[j - 1].from; --j) std::swap(spans[j], spans[j - 1]);
        int reach = INT32_MIN;
        for (int i = 0; i < n; ++i) {
            int from = std::max(spans[i].from, reach);
            if (spans[i].to > from) area += spans[i].to - from;
            reach = std::max(reach, spans[i].to);
        }
    }
    return area;
}

DamageRegion DamageNarrow(const DamagePicture& next, const DamageRegion& nextWritten, const DamagePicture& shown,
                          const DamageRegion& shownWritten) {
    constexpr int Tile = 64;
    const int width = next.width, height = next.height;
    DamageRegion out;
    for (int i = 0; i < nextWritten.count; ++i) {
        const DamageRect& r = nextWritten.rects[i];
        if (int64_t(r.right - r.left) * (r.bottom - r.top) <= 4 * Tile * Tile) {
            DamageAdd(out, DifferenceBounds(next, shown, r), width, height);
        } else {
            for (int top = r.top; top < r.bottom; top += Tile)
                for (int left = r.left; left < r.right; left += Tile) {
                    DamageRect tile{left, top, std::min(left + Tile, r.right), std::min(top + Tile, r.bottom)};
                    DamageAdd(out, DifferenceBounds(next, shown, tile), width, height);
                }
        }
        // There `shown` no longer holds the screen's picture: what is on
        // the screen there is unknown.
        for (int j = 0; j < shownWritten.count; ++j) {
            const DamageRect& o = shownWritten.rects[j];
            DamageAdd(out,
                      {std::max(r.left, o.left), std::max(r.top, o.top), std::min(r.right, o.right),
                       std::min(r.bottom, o.bottom)},
                      width, height);
        }
    }
    return out;
}
