// The size of the buffers that show a Wayland surface with sharp pixels. No
// Wayland here, so the unit tests link it without a compositor.
#pragma once

namespace waylandscale {

struct BufferSize {
    int width, height;
};

// The buffer for a surface of width x height (logical pixels) at the
// compositor's preferred scale, in 120ths: one buffer pixel per device
// pixel, rounded half away from zero as the fractional-scale protocol
// asks. Scale 0 (not told) is 1.
BufferSize DeviceSize(int width, int height, int scale120);

}  // namespace waylandscale
