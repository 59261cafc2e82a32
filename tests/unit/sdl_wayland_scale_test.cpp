// The buffer size that gives a Wayland surface one buffer pixel per device
// pixel at the compositor's preferred scale (in 120ths).
#include <gtest/gtest.h>

#include "platform/sdl/wayland_scale.h"

TEST(SdlWaylandScale, OneBufferPixelPerDevicePixel) {
    const struct {
        int width, height, scale120;
        int bufferWidth, bufferHeight;
    } cases[] = {
        {1280, 800, 120, 1280, 800},    // 100 %
        {1280, 800, 0, 1280, 800},      // not told: 1
        {1536, 864, 150, 1920, 1080},   // 125 % on a 1920x1080 laptop
        {1280, 720, 180, 1920, 1080},   // 150 %
        {2560, 1440, 180, 3840, 2160},  // 150 % on 4K
        {1280, 720, 240, 2560, 1440},   // 200 %
        {1097, 617, 210, 1920, 1080},   // 175 %: 1919.75 and 1079.75 round up
        {853, 533, 180, 1280, 800},     // 1279.5 rounds half away from zero, 799.5 too
        {1, 1, 90, 1, 1},               // 75 %: 0.75 rounds to one pixel
        {0, 0, 180, 1, 1},              // no surface yet: never an empty buffer
    };
    for (const auto& c : cases) {
        waylandscale::BufferSize size = waylandscale::DeviceSize(c.width, c.height, c.scale120);
        EXPECT_EQ(size.width, c.bufferWidth) << c.width << "x" << c.height << " at " << c.scale120 << "/120";
        EXPECT_EQ(size.height, c.bufferHeight) << c.width << "x" << c.height << " at " << c.scale120 << "/120";
    }
}
