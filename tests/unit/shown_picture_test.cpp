// The picture as a screen shows it, for every back end with a real screen:
// its place and bars at the sizes people have, black before a palette, and
// scaling that writes exactly the rectangles it returns. Expected places and
// rectangles are worked out by hand from the 4:3 shape of the monitors of
// the time and the rule that a screen pixel shows the picture pixel under
// its centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/shown_picture.h"

using scaler::Rect;
using shownpicture::ShownPicture;

namespace {

bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Text(const Rect& r) {
    return (::testing::Message() << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}").GetString();
}

TEST(ShownPicture, PlaceAndBarsAtTheSizesPeopleHave) {
    const struct {
        int width, height, screenWidth, screenHeight;
        Rect place;
        int bars;
        Rect bar[2];
    } cases[] = {
        // Full HD: 1.8 screen pixels a picture pixel, bars at the sides.
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}, 2, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
        // A laptop's 1366x768: 1.6 a pixel.
        {640, 480, 1366, 768, {171, 0, 1024, 768}, 2, {{0, 0, 171, 768}, {1195, 0, 171, 768}}},
        // 320x200 was shown 4:3: 1066.67 columns round to 1067, the odd one to the right bar.
        {320, 200, 1280, 800, {106, 0, 1067, 800}, 2, {{0, 0, 106, 800}, {1173, 0, 107, 800}}},
        // 5:4 is taller than 4:3: bars above and below.
        {1024, 768, 1280, 1024, {0, 32, 1280, 960}, 2, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
        // A portrait output.
        {400, 300, 600, 800, {0, 175, 600, 450}, 2, {{0, 0, 600, 175}, {0, 625, 600, 175}}},
        // Reduced: the settings dialog's little monitor, and 1024x768 on 800x600.
        {800, 600, 152, 112, {1, 0, 149, 112}, 2, {{0, 0, 1, 112}, {150, 0, 2, 112}}},
        {1024, 768, 800, 600, {0, 0, 800, 600}, 0, {}},
        // A window the desktop has not sized yet: all bar, no place.
        {800, 600, 0, 0, {0, 0, 0, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " on " << c.screenWidth << "x" << c.screenHeight);
        ShownPicture shown(scaler::Xrgb8888);
        EXPECT_TRUE(shown.Relayout(c.width, c.height, c.screenWidth, c.screenHeight));
        EXPECT_TRUE(Same(shown.Place(), c.place)) << Text(shown.Place());
        Rect bars[4];
        ASSERT_EQ(shown.Bars(bars), c.bars);
        for (int i = 0; i < c.bars; ++i) EXPECT_TRUE(Same(bars[i], c.bar[i])) << "bar " << i << " " << Text(bars[i]);
        EXPECT_FALSE(shown.Relayout(c.width, c.height, c.screenWidth, c.screenHeight)) << "the same layout again";
    }
}

// A texture that a GPU scales holds the picture pixel for pixel: no 4:3
// place inside it, even for 320x200.
TEST(ShownPicture, OneToOneLaysOutNoBarsAndGoesBackToPlacing) {
    ShownPicture shown(scaler::Xrgb8888);
    shown.RelayoutOneToOne(320, 200);
    EXPECT_TRUE(Same(shown.Place(), {0, 0, 320, 200})) << Text(shown.Place());
    Rect bars[4];
    EXPECT_EQ(shown.Bars(bars), 0);
    EXPECT_TRUE(shown.Relayout(320, 200, 320, 200));
    EXPECT_TRUE(Same(shown.Place(), {26, 0, 267, 200})) << Text(shown.Place());
}

// Entry i of a palette: red i, green 255 - i, blue i ^ 0x5A, flags 4.
std::vector<uint8_t> Palette() {
    std::vector<uint8_t> p(1024);
    for (int i = 0; i < 256; ++i) {
        p[4 * i] = uint8_t(i);
        p[4 * i + 1] = uint8_t(255 - i);
        p[4 * i + 2] = uint8_t(i ^ 0x5A);
        p[4 * i + 3] = 4;
    }
    return p;
}

TEST(ShownPicture, BlackBeforeAPaletteInEveryFormat) {
    const scaler::Format32 bgra{0, 8, 16, 0xFF000000u};
    const struct {
        const char* what;
        scaler::Format32 format;
        int bits;
        uint32_t black, entry16;  // entry 0x10: red 0x10, green 0xEF, blue 0x4A
    } cases[] = {
        {"a window's XRGB8888", scaler::Xrgb8888, 32, 0xFF000000u, 0xFF10EF4Au},
        {"a canvas's RGBA", scaler::CanvasRgba, 32, 0xFF000000u, 0xFF4AEF10u},
        {"a DIB's colour table", scaler::RgbQuad, 8, 0x00000000u, 0x0010EF4Au},
        {"a framebuffer of blue, green, red", bgra, 32, 0xFF000000u, 0xFF4AEF10u},
    };
    const std::vector<uint8_t> palette = Palette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPicture shown(c.format, c.bits);
        EXPECT_EQ(shown.Black(), c.black);
        for (int i : {0, 1, 0x10, 128, 255}) EXPECT_EQ(shown.Lookup()[i], c.black) << "index " << i;
        EXPECT_TRUE(shown.SetPalette(palette.data()));
        EXPECT_EQ(shown.Lookup()[0x10], c.entry16);
        EXPECT_FALSE(shown.SetPalette(palette.data())) << "the same palette is no change";
        EXPECT_TRUE(shown.SetPalette(nullptr)) << "the palette went";
        EXPECT_EQ(shown.Lookup()[0x10], c.black);
        EXPECT_EQ(shown.Lookup()[0], c.black);
    }
    // A new framebuffer format keeps the palette.
    ShownPicture shown(scaler::Xrgb8888);
    shown.SetPalette(palette.data());
    shown.SetFormat(bgra);
    EXPECT_EQ(shown.Lookup()[0x10], 0xFF4AEF10u);
}

// A screen of 32-bit pixels filled with a mark, and a picture whose rows
// are padded (as the layer's may be) and whose pixel (x, y) is 1 + (x + y) % 200.
struct Screen {
    int width, height;
    std::vector<uint32_t> pixels;
    static constexpr uint32_t Mark = 0x12345678;
    Screen(int w, int h) : width(w), height(h), pixels(size_t(w) * h, Mark) {}
    scaler::Target Target() { return {pixels.data(), ptrdiff_t(width) * 4}; }
    // The bounding box of the pixels no longer marked, and how many are.
    Rect Written(int* count) const {
        int left = width, top = height, right = 0, bottom = 0;
        *count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[size_t(y) * width + x] != Mark) {
                    ++*count;
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        return *count ? Rect{left, top, right - left, bottom - top} : Rect{0, 0, 0, 0};
    }
};

struct Picture {
    int width, height, pitch;
    std::vector<uint8_t> pixels;
    Picture(int w, int h) : width(w), height(h), pitch(w + 7), pixels(size_t(pitch) * h, 0xEE) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y) * pitch + x] = uint8_t(1 + (x + y) % 200);
    }
    DamagePicture View() const { return {pixels.data(), pitch, width, height}; }
};

TEST(ShownPicture, ScalingWritesExactlyTheRectanglesItReturns) {
    const struct {
        const char* what;
        int width, height, screenWidth, screenHeight;
        DamageRect damage;
        Rect written;  // empty: shown nowhere
        int shows;     // the picture pixel at the written rectangle's bottom right corner, 1 + (x + y) % 200
    } cases[] = {
        // 320 columns in 1067: picture column 10 is screen columns 33..36 of
        // the place (centres 33.5 / 3.334 = 10.05 ... 36.5 / 3.334 = 10.95).
        {"one pixel of 320x200 on 1280x800", 320, 200, 1280, 800, {10, 10, 11, 11}, {139, 40, 4, 4}, 21},
        // The last pixel of 800x600 at 1.8: screen columns 1438 and 1439 of the place.
        {"the corner of 800x600 on 1920x1080", 800, 600, 1920, 1080, {799, 599, 800, 600}, {1678, 1078, 2, 2}, 199},
        {"all of 640x480 on 1366x768", 640, 480, 1366, 768, {0, 0, 640, 480}, {171, 0, 1024, 768}, 119},
        // 149 columns for 800: column 74 shows picture column 400, 73 shows
        // 394; columns 395 to 399 are shown nowhere.
        {"what a preview does not show", 800, 600, 152, 112, {395, 300, 400, 302}, {0, 0, 0, 0}, 0},
        // Row 56 shows picture row 302.
        {"a preview's pixel", 800, 600, 152, 112, {398, 300, 401, 303}, {75, 56, 1, 1}, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPicture shown(scaler::Xrgb8888);
        shown.Relayout(c.width, c.height, c.screenWidth, c.screenHeight);
        std::vector<uint8_t> reds(1024, 0);  // entry i: red i
        for (int i = 0; i < 256; ++i) reds[4 * i] = uint8_t(i);
        shown.SetPalette(reds.data());
        Picture picture(c.width, c.height);
        Screen screen(c.screenWidth, c.screenHeight);
        DamageRegion damage;
        DamageAdd(damage, c.damage, c.width, c.height);
        Rect written[DamageRegion::Capacity];
        int n = shown.Scale(picture.View(), damage, screen.Target(), written);
        int count = 0;
        Rect seen = screen.Written(&count);
        if (c.written.w == 0) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(n, 1);
        EXPECT_TRUE(Same(written[0], c.written)) << Text(written[0]);
        EXPECT_TRUE(Same(seen, c.written)) << "the screen changed in " << Text(seen);
        EXPECT_EQ(count, c.written.w * c.written.h) << "every pixel of the rectangle, none around it";
        const Rect& w = c.written;
        EXPECT_EQ(screen.pixels[size_t(w.y + w.h - 1) * c.screenWidth + w.x + w.w - 1], 0xFF000000u | c.shows << 16);
    }
}

// A frame's damage: several rectangles, one of them shown nowhere; each
// screen pixel written shows, before a palette, black.
TEST(ShownPicture, SeveralRectanglesAFrameAndBlackBeforeAPalette) {
    ShownPicture shown(scaler::Xrgb8888);
    shown.Relayout(800, 600, 152, 112);
    Picture picture(800, 600);
    Screen screen(152, 112);
    DamageRegion damage;
    DamageAdd(damage, {0, 0, 6, 6}, 800, 600);
    DamageAdd(damage, {395, 300, 400, 302}, 800, 600);
    DamageAdd(damage, {790, 590, 800, 600}, 800, 600);
    ASSERT_EQ(damage.count, 3);
    Rect written[DamageRegion::Capacity];
    ASSERT_EQ(shown.Scale(picture.View(), damage, screen.Target(), written), 2);
    // Place column 0 shows picture column 2 and column 1 column 8 (centres
    // 0.5 and 1.5 times 800 / 149): of 0..5 only the first shows. Of the
    // last ten, columns 147 and 148 show 792 and 797.
    EXPECT_TRUE(Same(written[0], {1, 0, 1, 1})) << Text(written[0]);
    EXPECT_TRUE(Same(written[1], {148, 110, 2, 2})) << Text(written[1]);
    int count = 0;
    screen.Written(&count);
    EXPECT_EQ(count, 5);
    for (auto [x, y] : {std::pair{1, 0}, {148, 110}, {149, 110}, {148, 111}, {149, 111}})
        EXPECT_EQ(screen.pixels[size_t(y) * 152 + x], 0xFF000000u) << x << "," << y;
}

// A DIB section holds the place only, indices without a lookup; a picture
// of another size, or none yet, writes nothing.
TEST(ShownPicture, EightBitTargetsAndPicturesThatDoNotFit) {
    ShownPicture shown(scaler::RgbQuad, 8);
    shown.Relayout(320, 240, 800, 600);
    Picture picture(320, 240);
    std::vector<uint8_t> dib(size_t(800) * 600, 0);
    // The place is the whole screen; the DIB's origin is the place's corner.
    scaler::Target target{dib.data(), 800, 0, 0};
    DamageRegion damage;
    DamageAdd(damage, {319, 0, 320, 1}, 320, 240);
    Rect written[DamageRegion::Capacity];
    ASSERT_EQ(shown.Scale(picture.View(), damage, target, written), 1);
    // 2.5 screen pixels a picture pixel: column 319 is screen columns
    // 797..799, row 0 screen rows 0 and 1 (row 2's centre lies on picture row 1).
    EXPECT_TRUE(Same(written[0], {797, 0, 3, 2})) << Text(written[0]);
    EXPECT_EQ(dib[797], 120);
    EXPECT_EQ(dib[800 + 799], 120);
    EXPECT_EQ(dib[2 * 800 + 799], 0);
    EXPECT_EQ(dib[796], 0);

    Picture other(320, 200);
    DamageSetAll(damage, 320, 200);
    EXPECT_EQ(shown.Scale(other.View(), damage, target, written), 0) << "a picture of another mode";
    EXPECT_EQ(shown.Scale({nullptr, 0, 320, 240}, damage, target, written), 0) << "no picture yet";
    int changed = 0;
    for (uint8_t b : dib) changed += b != 0;
    EXPECT_EQ(changed, 6);
}

}  // namespace
