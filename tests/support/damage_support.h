// Region queries only tests need.
#pragma once
#include "damage.h"

inline bool DamageCovers(const DamageRegion& region, int x, int y) {
    for (int i = 0; i < region.count; ++i) {
        const DamageRect& r = region.rects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}
