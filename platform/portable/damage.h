// Where a picture changed: a short fixed list of rectangles. A rectangle
// added where merging costs nothing (it overlaps, touches or contains
// another) merges into their bounding box; when the list is full it merges
// with the partner whose bounding box adds the least area. The region only
// grows: it may cover pixels that did not change, never miss one that did.
#pragma once
#include <cstdint>

struct DamageRect {
    int left, top, right, bottom;  // right and bottom exclusive
};

struct DamageRegion {
    static constexpr int Capacity = 16;
    int count = 0;
    DamageRect rects[Capacity];
};

inline bool DamageEmpty(const DamageRect& r) { return r.left >= r.right || r.top >= r.bottom; }
inline void DamageClear(DamageRegion& region) { region.count = 0; }

// Adds r, clipped to (0, 0, width, height).
void DamageAdd(DamageRegion& region, DamageRect r, int width, int height);
void DamageAddRegion(DamageRegion& region, const DamageRegion& more, int width, int height);
void DamageSetAll(DamageRegion& region, int width, int height);

// Pixels covered, counting overlaps once.
int64_t DamageArea(const DamageRegion& region);

// Copies the region's pixels from one 8-bit picture to another of the same size.
void DamageCopy(const DamageRegion& region, const uint8_t* from, int fromPitch, uint8_t* to, int toPitch);

// An 8-bit picture in memory.
struct DamagePicture {
    const uint8_t* pixels;
    int pitch, width, height;
};

// What showing `next` changes on a screen that shows `shown` except inside
// `shownWritten` (written since it was on the screen), given that `next`
// may differ from the screen only inside `nextWritten`: the bounding boxes
// of the pixels in `nextWritten` that differ from `shown`, plus where both
// were written. A large rectangle is compared tile by tile, so a
// whole-picture write leaves boxes around what changed, not one around all.
DamageRegion DamageNarrow(const DamagePicture& next, const DamageRegion& nextWritten, const DamagePicture& shown,
                          const DamageRegion& shownWritten);
