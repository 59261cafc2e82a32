#include "black_outputs.h"

#include <cstdlib>

namespace blackoutputs {

void Motion(Watch& watch, const scaler::Rect& desktop, double x, double y, uint64_t now) {
    pointer::Mapping whole{{0, 0, desktop.w, desktop.h}, desktop.w, desktop.h, 1.0};
    pointer::Motion(watch.track, whole, x - desktop.x, y - desktop.y, now);
}

bool Read(Watch& watch) {
    if (!watch.track.known) return false;
    bool jump = watch.read && (std::abs(watch.track.x - watch.readX) > 1 || std::abs(watch.track.y - watch.readY) > 1);
    watch.read = true;
    watch.readX = watch.track.x;
    watch.readY = watch.track.y;
    return jump;
}

}  // namespace blackoutputs
