// The one scaler: where the picture lies on a screen, how screen pixels map
// to picture pixels and back, and what scaling a changed rectangle writes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/common/modes.h"
#include "platform/common/scaler.h"

using scaler::PictureFromScreen;
using scaler::PictureRect;
using PixelRect = scaler::Rect;
using scaler::ScreenFromPicture;

namespace {

struct RectCase {
    int width, height, screenWidth, screenHeight;
    PixelRect expected;
};

const RectCase RectCases[] = {
    {800, 600, 800, 600, {0, 0, 800, 600}},  // 1:1
    {640, 480, 640, 480, {0, 0, 640, 480}},
    {320, 240, 800, 600, {0, 0, 800, 600}},   // same shape, enlarged
    {1024, 768, 800, 600, {0, 0, 800, 600}},  // reduced
    {320, 200, 800, 600, {0, 0, 800, 600}},   // 16:10 modes fill a 4:3 screen
    {640, 400, 1024, 768, {0, 0, 1024, 768}},
    {320, 200, 1280, 800, {106, 0, 1067, 800}},  // and keep 4:3 on a 16:10 one
    {640, 400, 1920, 1080, {240, 0, 1440, 1080}},
    {800, 600, 1920, 1200, {160, 0, 1600, 1200}},  // bars at the sides
    {320, 240, 1366, 768, {171, 0, 1024, 768}},
    {1024, 768, 1280, 1024, {0, 32, 1280, 960}},  // bars above and below on 5:4
    {400, 300, 600, 800, {0, 175, 600, 450}},     // portrait screen
    {800, 600, 200, 150, {0, 0, 200, 150}},       // a preview window: all of it, reduced
    {1024, 768, 300, 200, {16, 0, 267, 200}},
    {320, 200, 160, 90, {20, 0, 120, 90}},
};

}  // namespace

TEST(Scaler, PictureRectKeepsTheShapeOfTheMonitorOfTheTime) {
    for (const RectCase& c : RectCases) {
        PixelRect r = PictureRect(c.width, c.height, c.screenWidth, c.screenHeight);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << c.screenWidth << "x"
                                        << c.screenHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(Scaler, OffersExactlyTheSevenModesOfTheKeyTable) {
    const int offered[][2] = {{320, 200}, {320, 240}, {400, 300}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
    for (const auto& m : offered) EXPECT_TRUE(modes::IsOffered(m[0], m[1])) << m[0] << "x" << m[1];
    const int refused[][2] = {{200, 320}, {800, 601}, {1280, 1024}, {640, 350}, {0, 0}, {-320, -200}};
    for (const auto& m : refused) EXPECT_FALSE(modes::IsOffered(m[0], m[1])) << m[0] << "x" << m[1];
}

TEST(Scaler, OneToOneMapsEveryPixelToItself) {
    PixelRect r = PictureRect(800, 600, 800, 600);
    for (int s : {0, 1, 2, 399, 598, 599}) {
        int px, py, sx, sy;
        PictureFromScreen(r, 800, 600, s, s, &px, &py);
        EXPECT_EQ(px, s);
        EXPECT_EQ(py, s);
        ScreenFromPicture(r, 800, 600, s, s, &sx, &sy);
        EXPECT_EQ(sx, s);
        EXPECT_EQ(sy, s);
    }
}

TEST(Scaler, EnlargedPicturesMapBackToTheSamePixelAndCoverEveryPixel) {
    const int screens[][2] = {{800, 600}, {1024, 768}, {1280, 800}, {1920, 1080}, {1280, 1024}};
    for (const auto& screen : screens) {
        for (const modes::Size& mode : modes::Offered) {
            PixelRect r = PictureRect(mode.width, mode.height, screen[0], screen[1]);
            if (r.w < mode.width || r.h < mode.height) continue;
            SCOPED_TRACE(testing::Message()
                         << mode.width << "x" << mode.height << " on " << screen[0] << "x" << screen[1]);
            for (int p = 0; p < mode.width; ++p) {
                int sx, sy, px, py;
                ScreenFromPicture(r, mode.width, mode.height, p, p % mode.height, &sx, &sy);
                ASSERT_GE(sx, r.x);
                ASSERT_LT(sx, r.x + r.w);
                PictureFromScreen(r, mode.width, mode.height, sx, sy, &px, &py);
                ASSERT_EQ(px, p);
                ASSERT_EQ(py, p % mode.height);
            }
            // Left to right across the picture, every pixel shows, in order.
            int previous = -1;
            for (int s = r.x; s < r.x + r.w; ++s) {
                int px, py;
                PictureFromScreen(r, mode.width, mode.height, s, r.y, &px, &py);
                ASSERT_TRUE(px == previous || px == previous + 1) << "screen column " << s;
                previous = px;
            }
            EXPECT_EQ(previous, mode.width - 1);
        }
    }
}

// 320x200 on 800x600 fills the screen: three screen rows per picture row,
// 2.5 columns per column. On 1280x800 it stands between bars, 1067 wide from
// x 106; positions in the bars clamp to the nearest edge.
TEST(Scaler, ScreenPixelsSampleTheNearestPicturePixel) {
    const struct {
        int screenWidth, screenHeight, sx, sy, px, py;
        const char* what;
    } cases[] = {
        {800, 600, 0, 2, 0, 0, "third screen row of picture row 0"},
        {800, 600, 0, 3, 0, 1, "first screen row of picture row 1"},
        {800, 600, 5, 0, 2, 0, "column 5 samples picture column 2"},
        {800, 600, 799, 599, 319, 199, "bottom right corner"},
        {1280, 800, 0, 400, 0, 100, "left bar"},
        {1280, 800, 105, 400, 0, 100, "last pixel of the left bar"},
        {1280, 800, 1279, 400, 319, 100, "right bar"},
        {1280, 800, 600, -5, 148, 0, "above the screen"},  // 494.5 / 1067 * 320
        {1280, 800, 600, 5000, 148, 199, "below the screen"},
    };
    for (const auto& c : cases) {
        PixelRect r = PictureRect(320, 200, c.screenWidth, c.screenHeight);
        int px, py;
        PictureFromScreen(r, 320, 200, c.sx, c.sy, &px, &py);
        EXPECT_EQ(px, c.px) << c.what;
        EXPECT_EQ(py, c.py) << c.what;
    }
    PixelRect r = PictureRect(320, 200, 1280, 800);
    int sx, sy;
    ScreenFromPicture(r, 320, 200, 500, -3, &sx, &sy);
    EXPECT_EQ(sx, 106 + 1067 - 2);  // the last column's first-centred screen pixel
    EXPECT_EQ(sy, 2);               // row 0 covers screen rows 0 to 3
}

// A damaged picture rectangle becomes the screen rectangle whose pixels
// sample it: no more (other pixels would be sent for nothing), no less
// (they would keep the old picture).
TEST(Scaler, DamagedRectanglesMapToExactlyThePixelsThatShowThem) {
    struct Case {
        int pw, ph, sw, sh;     // picture and screen
        int l, t, r, b;         // damaged picture rectangle
        scaler::Rect expected;  // screen rectangle
    };
    const Case cases[] = {
        {800, 600, 800, 600, 10, 20, 74, 52, {10, 20, 64, 32}},        // one to one
        {320, 200, 800, 600, 10, 5, 12, 6, {25, 15, 5, 3}},            // 2.5 by 3, stretched to 4:3
        {320, 240, 1920, 1080, 0, 0, 320, 240, {240, 0, 1440, 1080}},  // whole picture, bars aside
        {800, 600, 200, 150, 0, 0, 3, 3, {0, 0, 1, 1}},                // a preview: a quarter size
        {800, 600, 200, 150, 1, 1, 2, 2, {0, 0, 0, 0}},                // a pixel no screen pixel samples
        {640, 480, 640, 480, -5, -5, 3, 900, {0, 0, 3, 480}},          // clipped to the picture
    };
    for (const Case& c : cases) {
        scaler::Rect place = scaler::PictureRect(c.pw, c.ph, c.sw, c.sh);
        scaler::Rect got = scaler::ScreenRectOf(place, c.pw, c.ph, c.l, c.t, c.r, c.b);
        if (c.expected.w == 0) {
            EXPECT_TRUE(got.w <= 0 || got.h <= 0) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
            continue;
        }
        EXPECT_EQ((std::vector<int>{got.x, got.y, got.w, got.h}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
            << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
    }
    // Every mode on two screens: the pixels inside the mapped rectangle are
    // exactly those whose sample falls in the damaged one.
    for (const modes::Size& m : modes::Offered)
        for (auto [sw, sh] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
            scaler::Rect place = scaler::PictureRect(m.width, m.height, sw, sh);
            std::vector<int> columns(size_t(place.w)), rows(size_t(place.h));
            scaler::SampleMap(place.w, m.width, columns.data());
            scaler::SampleMap(place.h, m.height, rows.data());
            const int l = m.width / 3, t = m.height / 4, r = l + 33, b = t + 17;
            scaler::Rect got = scaler::ScreenRectOf(place, m.width, m.height, l, t, r, b);
            for (int x = 0; x < place.w; ++x) {
                bool inside = x + place.x >= got.x && x + place.x < got.x + got.w;
                ASSERT_EQ(inside, columns[size_t(x)] >= l && columns[size_t(x)] < r) << m.width << " x=" << x;
            }
            for (int y = 0; y < place.h; ++y) {
                bool inside = y + place.y >= got.y && y + place.y < got.y + got.h;
                ASSERT_EQ(inside, rows[size_t(y)] >= t && rows[size_t(y)] < b) << m.height << " y=" << y;
                int px, py;
                scaler::PictureFromScreen(place, m.width, m.height, place.x, y + place.y, &px, &py);
                ASSERT_EQ(py, rows[size_t(y)]) << "the scaler samples as the mouse maps";
            }
        }
}

namespace {

// A 4x3 picture whose pixels are the letters a to l, row by row, in a
// buffer one byte wider than the picture (a pitch of its own).
constexpr int PW = 4, PH = 3, Pitch = 5;
const uint8_t Letters[PH * Pitch] = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99, 9, 10, 11, 12, 99};
constexpr uint32_t Untouched = 0xDEAD;

// Lookup: index i becomes 0x100 + i, so the grid can show which index went where.
struct Lookup {
    uint32_t table[256];
    Lookup() {
        for (int i = 0; i < 256; ++i) table[i] = 0x100u + uint32_t(i);
    }
};

std::string Grid32(const std::vector<uint32_t>& pixels, int width, int height) {
    std::string grid;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixels[size_t(y) * width + x];
            grid += v == Untouched ? '.' : v >= 0x101 && v <= 0x10C ? char('a' + (v - 0x101)) : '?';
        }
        grid += '/';
    }
    return grid;
}

}  // namespace

// The whole picture and rectangles away from its left edge, enlarged,
// between 4:3 bars and shown smaller than itself: exactly the screen pixels
// that show the rectangle get their pixel through the lookup; nothing else
// is written.
TEST(Scaler, ScalesARectangleThroughTheLookupIntoExactlyItsPixels) {
    const struct {
        int screenWidth, screenHeight;
        int left, top, right, bottom;
        const char* grid;
        const char* what;
    } cases[] = {
        {8, 6, 0, 0, 4, 3, "aabbccdd/aabbccdd/eeffgghh/eeffgghh/iijjkkll/iijjkkll/", "twice the size"},
        {8, 6, 2, 1, 4, 3, "......../......../....gghh/....gghh/....kkll/....kkll/", "the lower right corner"},
        {8, 6, 1, 0, 2, 3, "..bb..../..bb..../..ff..../..ff..../..jj..../..jj..../", "one column inside"},
        {10, 6, 0, 0, 4, 3, ".aabbccdd./.aabbccdd./.eeffgghh./.eeffgghh./.iijjkkll./.iijjkkll./",
         "between bars: the bars are not written"},
        {10, 6, 2, 1, 4, 3, "........../........../.....gghh./.....gghh./.....kkll./.....kkll./",
         "between bars, away from the left edge"},
        {6, 5, 0, 0, 4, 3, "abbcdd/abbcdd/effghh/ijjkll/ijjkll/", "one and a half times: unevenly"},
        {3, 2, 0, 0, 4, 3, "acd/ikl/", "shown smaller: column 1 and row 1 are shown nowhere"},
        {3, 2, 2, 0, 4, 3, ".cd/.kl/", "shown smaller, away from the left edge"},
        {3, 2, 1, 1, 2, 2, ".../.../", "a pixel shown nowhere writes nothing"},
    };
    const Lookup lookup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scaler::Layout layout;
        ASSERT_TRUE(scaler::Relayout(layout, PW, PH, c.screenWidth, c.screenHeight));
        std::vector<uint32_t> screen(size_t(c.screenWidth) * c.screenHeight, Untouched);
        scaler::Target target{screen.data(), ptrdiff_t(c.screenWidth * sizeof(uint32_t))};
        scaler::Rect written =
            scaler::Scale32(layout, Letters, Pitch, lookup.table, target, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Grid32(screen, c.screenWidth, c.screenHeight), c.grid);
        // What it says it wrote is what it wrote.
        int count = 0;
        for (uint32_t v : screen) count += v != Untouched;
        EXPECT_EQ(count, written.w * written.h);
    }
}

// GDI's DIB section holds only the place, with rows aligned to four bytes,
// and takes indices through a colour table of its own.
TEST(Scaler, ScalesIndicesIntoABufferOfThePlaceAlone) {
    scaler::Layout layout;
    scaler::Relayout(layout, PW, PH, 10, 6);  // place (1, 0, 8, 6)
    ASSERT_EQ(layout.place.x, 1);
    const int pitch = 12;
    std::vector<uint8_t> dib(size_t(pitch) * 6, 0xEE);
    scaler::Target target{dib.data(), pitch, layout.place.x, layout.place.y};
    scaler::Scale8(layout, Letters, Pitch, target, 2, 1, 4, 3);
    std::string grid;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < pitch; ++x) {
            uint8_t v = dib[size_t(y) * pitch + x];
            grid += v == 0xEE ? '.' : v >= 1 && v <= 12 ? char('a' + v - 1) : '?';
        }
        grid += '/';
    }
    EXPECT_EQ(grid, "............/............/....gghh..../....gghh..../....kkll..../....kkll..../");
}

TEST(Scaler, BarsSurroundThePlaceAndRelayoutHappensOnlyOnANewSize) {
    const struct {
        int pw, ph, sw, sh;
        std::vector<std::vector<int>> bars;  // x, y, w, h
    } cases[] = {
        {800, 600, 800, 600, {}},
        {320, 200, 1280, 800, {{0, 0, 106, 800}, {1173, 0, 107, 800}}},
        {1024, 768, 1280, 1024, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
        {800, 600, 1920, 1080, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
        {0, 0, 640, 480, {{0, 0, 640, 480}}},  // no picture yet: all black
    };
    for (const auto& c : cases) {
        scaler::Layout layout;
        scaler::Relayout(layout, c.pw, c.ph, c.sw, c.sh);
        scaler::Rect bars[4];
        int n = scaler::Bars(layout, bars);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < n; ++i) got.push_back({bars[i].x, bars[i].y, bars[i].w, bars[i].h});
        EXPECT_EQ(got, c.bars) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
    }
    scaler::Layout layout;
    EXPECT_TRUE(scaler::Relayout(layout, 320, 200, 800, 600));
    EXPECT_FALSE(scaler::Relayout(layout, 320, 200, 800, 600));
    EXPECT_TRUE(scaler::Relayout(layout, 320, 240, 800, 600));  // a mode as wide as the last
    EXPECT_EQ(layout.rows.size(), 600u);
    EXPECT_EQ(layout.rows[599], 239);
    EXPECT_TRUE(scaler::Relayout(layout, 320, 240, 1000, 600));
    EXPECT_EQ(layout.place.x, 100);
}

TEST(Scaler, LookupsPutEachColourWhereItsFormatWantsIt) {
    uint8_t palette[256 * 4] = {};
    palette[4 * 7 + 0] = 0x12;  // red
    palette[4 * 7 + 1] = 0x34;  // green
    palette[4 * 7 + 2] = 0x56;  // blue
    palette[4 * 7 + 3] = 0x99;  // flags, never a colour
    uint32_t lookup[256];
    scaler::BuildLookup(palette, scaler::Xrgb8888, lookup);
    EXPECT_EQ(lookup[7], 0xFF123456u);
    EXPECT_EQ(lookup[0], 0xFF000000u);
    scaler::BuildLookup(palette, scaler::CanvasRgba, lookup);
    EXPECT_EQ(lookup[7], 0xFF563412u);  // bytes 12 34 56 FF in memory
    scaler::BuildLookup(palette, scaler::RgbQuad, lookup);
    EXPECT_EQ(lookup[7], 0x00123456u);  // blue, green, red, reserved
}
