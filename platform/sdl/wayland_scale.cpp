/*
 * Turns a surface's logical size and a scale in 120ths into a buffer size of at least one pixel
 * each way.
 */
#include "wayland_scale.h"

#include <cstdint>

namespace waylandscale {

namespace {

// Adding 60 before dividing rounds halves up: width 3 at scale 180 gives (540 + 60) / 120 = 5.
int Scaled(int logical, int scale120) { return int((int64_t(logical) * scale120 + 60) / 120); }

}  // namespace

BufferSize DeviceSize(int width, int height, int scale120) {
    if (scale120 <= 0) scale120 = 120;
    BufferSize size{Scaled(width, scale120), Scaled(height, scale120)};
    if (size.width < 1) size.width = 1;
    if (size.height < 1) size.height = 1;
    return size;
}

}  // namespace waylandscale
