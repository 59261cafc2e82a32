// velkaro.scr's picture as its 8-bit DIB section holds it: colour table,
// rows, placement and bars, at the screen sizes people have. Expected
// positions are worked out by hand from the nearest-pixel rule (the screen
// pixel's centre samples the picture) and written as literals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/dib_picture.h"

using dibpicture::DibColour;
using dibpicture::DibPicture;
using dibpicture::DibPitch;
using scaler::Rect;

namespace {

bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// A palette of 256 PALETTEENTRY-like quads (red, green, blue, flags) where
// every channel differs: entry i is (i, 255 - i, i ^ 0x5A, flags 4).
std::vector<uint8_t> Palette(int shift) {
    std::vector<uint8_t> p(1024);
    for (int i = 0; i < 256; ++i) {
        p[4 * i] = uint8_t(i + shift);
        p[4 * i + 1] = uint8_t(255 - i);
        p[4 * i + 2] = uint8_t((i ^ 0x5A) + shift);
        p[4 * i + 3] = 4;  // PC_NOCOLLAPSE: never a colour
    }
    return p;
}

TEST(GdiColourTable, BlueGreenRedOrderAndPaletteChanges) {
    DibPicture picture;
    std::vector<uint8_t> first = Palette(0);
    ASSERT_TRUE(picture.SetPalette(first.data()));
    // Entry 0x10: red 0x10, green 0xEF, blue 0x4A, stored blue first.
    const DibColour& c = picture.Colours()[0x10];
    EXPECT_EQ(c.blue, 0x4A);
    EXPECT_EQ(c.green, 0xEF);
    EXPECT_EQ(c.red, 0x10);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_FALSE(picture.SetPalette(first.data())) << "the same palette is no change";

    // A palette change reaches the table, every entry of it.
    std::vector<uint8_t> second = Palette(1);
    ASSERT_TRUE(picture.SetPalette(second.data()));
    EXPECT_EQ(picture.Colours()[0x10].red, 0x11);
    EXPECT_EQ(picture.Colours()[0x10].blue, 0x4B);
    EXPECT_EQ(picture.Colours()[255].red, 0x00);  // 255 + 1 wraps
    EXPECT_EQ(picture.Colours()[255].green, 0x00);
    EXPECT_EQ(picture.Colours()[255].blue, 0xA6);

    // The table outlives a new picture and layout: the next DIB is made from it.
    picture.SetPicture(640, 480);
    picture.Layout(1200, 700);
    EXPECT_EQ(picture.Colours()[0x10].red, 0x11);

    // No palette yet: black.
    ASSERT_TRUE(picture.SetPalette(nullptr));
    EXPECT_EQ(picture.Colours()[0x10].red, 0);
    EXPECT_EQ(picture.Colours()[0x10].green, 0);
}

TEST(GdiColourTable, RowsStartOnFourBytes) {
    const int cases[][2] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {149, 152}, {933, 936}, {1024, 1024}, {1366, 1368}};
    for (const auto& c : cases) EXPECT_EQ(DibPitch(c[0]), c[1]) << "width " << c[0];
}

struct PlacementCase {
    int width, height, clientWidth, clientHeight;
    Rect placement;
    int bars;
    Rect bar[2];
};

TEST(GdiPicturePlacement, FourThreeWithBars) {
    const PlacementCase cases[] = {
        // 1200x700 is wider than 4:3: bars left and right.
        {800, 600, 1200, 700, {133, 0, 933, 700}, 2, {{0, 0, 133, 700}, {1066, 0, 134, 700}}},
        {1024, 768, 1200, 700, {133, 0, 933, 700}, 2, {{0, 0, 133, 700}, {1066, 0, 134, 700}}},
        // 320x200 is shown 4:3, as a monitor of the time showed it.
        {320, 200, 1200, 700, {133, 0, 933, 700}, 2, {{0, 0, 133, 700}, {1066, 0, 134, 700}}},
        // 5:4 is taller than 4:3: bars above and below.
        {800, 600, 1280, 1024, {0, 32, 1280, 960}, 2, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
        {640, 400, 1280, 1024, {0, 32, 1280, 960}, 2, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
        // The settings dialog's little monitor.
        {800, 600, 152, 112, {1, 0, 149, 112}, 2, {{0, 0, 1, 112}, {150, 0, 2, 112}}},
        // Exactly 4:3: no bars.
        {640, 480, 1024, 768, {0, 0, 1024, 768}, 0, {}},
    };
    for (const PlacementCase& c : cases) {
        DibPicture picture;
        picture.SetPicture(c.width, c.height);
        picture.Layout(c.clientWidth, c.clientHeight);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.clientWidth << "x"
                                        << c.clientHeight);
        EXPECT_TRUE(Same(picture.Placement(), c.placement));
        Rect bars[4];
        ASSERT_EQ(picture.Bars(bars), c.bars);
        for (int i = 0; i < c.bars; ++i) EXPECT_TRUE(Same(bars[i], c.bar[i])) << "bar " << i;
    }
}

// A picture in a client area, its DIB section held here with a guard byte
// pattern, as the back end's CreateDIBSection would give it.
struct Shown {
    DibPicture picture;
    std::vector<uint8_t> pixels;  // the program's picture, pitch = width
    std::vector<uint8_t> dib;
    int pitch = 0;

    Shown(int width, int height, int clientWidth, int clientHeight) : pixels(size_t(width) * height, 0) {
        picture.SetPicture(width, height);
        picture.Layout(clientWidth, clientHeight);
        pitch = DibPitch(picture.Placement().w);
        dib.assign(size_t(pitch) * picture.Placement().h, 0xEE);
        picture.AttachBits(dib.data(), View());
    }
    DamagePicture View() const { return {pixels.data(), picture.Width(), picture.Width(), picture.Height()}; }
    // Paints a picture rectangle with `index` and presents it as damage.
    int Paint(int left, int top, int right, int bottom, uint8_t index, Rect* blits) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels[size_t(y) * picture.Width() + x] = index;
        DamageRegion damage;
        DamageAdd(damage, {left, top, right, bottom}, picture.Width(), picture.Height());
        return picture.Update(View(), damage, blits);
    }
    // Every DIB pixel is `index` inside [x0, x1) x [y0, y1) and 0 elsewhere;
    // the padding at the end of each row is never written.
    void ExpectOnly(int x0, int y0, int x1, int y1, uint8_t index) {
        const Rect& p = picture.Placement();
        int wrong = 0;
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < pitch; ++x) {
                uint8_t want = x >= p.w ? 0xEE : (x >= x0 && x < x1 && y >= y0 && y < y1) ? index : 0;
                uint8_t got = dib[size_t(y) * pitch + x];
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "DIB pixel (" << x << ", " << y << ") is " << int(got) << ", want " << int(want);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST(GdiPictureUpdate, ScalesRectanglesAwayFromTheLeftEdge) {
    // 800x600 on a 1200x700 screen, 933x700 at x 133, rows 936 bytes apart.
    // Picture columns [700, 720) are DIB columns [816, 840); rows [500, 510)
    // are DIB rows [583, 595).
    Shown shown(800, 600, 1200, 700);
    ASSERT_EQ(shown.pitch, 936);
    shown.ExpectOnly(0, 0, 0, 0, 0);
    Rect blits[DamageRegion::Capacity];
    ASSERT_EQ(shown.Paint(700, 500, 720, 510, 7, blits), 1);
    EXPECT_TRUE(Same(blits[0], {949, 583, 24, 12}))
        << blits[0].x << "," << blits[0].y << " " << blits[0].w << "x" << blits[0].h;
    shown.ExpectOnly(816, 583, 840, 595, 7);
}

TEST(GdiPictureUpdate, ShownSmallerThanItsMode) {
    // 1024x768 in 1200x700: the bottom right picture pixel is DIB pixel
    // (932, 699) alone, the client's (1065, 699).
    Shown shown(1024, 768, 1200, 700);
    Rect blits[DamageRegion::Capacity];
    ASSERT_EQ(shown.Paint(1023, 767, 1024, 768, 9, blits), 1);
    EXPECT_TRUE(Same(blits[0], {1065, 699, 1, 1}));
    shown.ExpectOnly(932, 699, 933, 700, 9);

    // In the preview, 800x600 in 152x112 (149x112 at x 1): DIB column 74
    // samples picture column 400, row 56 picture row 302; the pixels around
    // them are shown nowhere.
    Shown preview(800, 600, 152, 112);
    ASSERT_EQ(preview.pitch, 152);
    ASSERT_EQ(preview.Paint(398, 300, 404, 303, 3, blits), 1);
    EXPECT_TRUE(Same(blits[0], {75, 56, 1, 1}));
    preview.ExpectOnly(74, 56, 75, 57, 3);
}

TEST(GdiPictureUpdate, NewDibStartsFromThePicture) {
    // After the window changes size the new DIB section shows what the
    // picture holds, not black: 320x200 stretched 4:3 into 1024x768, each
    // picture column 3.2 screen columns, each row 3.84 screen rows.
    Shown shown(320, 200, 800, 600);
    Rect blits[DamageRegion::Capacity];
    shown.Paint(10, 10, 11, 11, 5, blits);
    shown.picture.Layout(1024, 768);
    ASSERT_TRUE(Same(shown.picture.Placement(), {0, 0, 1024, 768}));
    shown.pitch = 1024;
    shown.dib.assign(size_t(1024) * 768, 0xEE);
    shown.picture.AttachBits(shown.dib.data(), shown.View());
    // Column 10 covers screen columns 32..34, row 10 screen rows 38..41.
    shown.ExpectOnly(32, 38, 35, 42, 5);
}

}  // namespace
