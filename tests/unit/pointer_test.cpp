// The mouse rule at the sizes people have: every mode on laptop, desktop,
// 4K and preview screens, at device-pixel ratios 1, 1.25, 1.5 and 2. The
// expectations are the rule's own words (a one-unit step moves at most one
// pixel, a two-pixel move at least two, the warp keeps the pixel), checked
// against brute-force sampling where a pixel is involved, never against
// the mapping under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/common/modes.h"
#include "platform/common/pointer.h"
#include "platform/common/scaler.h"

using pointer::Cursor;
using pointer::Mapping;
using pointer::Motion;
using pointer::NewPicture;
using pointer::Seen;
using pointer::Track;

namespace {

struct Screen {
    int width, height;  // device pixels
    const char* what;
};

const Screen Screens[] = {
    {1200, 700, "1200x700 laptop"},
    {1920, 1080, "1920x1080 (800x600 on it at 125 % is the web's common case)"},
    {1280, 720, "1280x720"},
    {1366, 768, "1366x768"},
    {3840, 2160, "3840x2160"},
    {152, 112, "the settings dialog's preview"},
    {800, 600, "800x600, 1:1 for the start mode"},
};

const double Ratios[] = {1.0, 1.25, 1.5, 2.0};

// The picture pixel the centre of device pixel s shows, by brute force over
// real numbers: independent of the integer arithmetic under test.
int Sampled(int s, int origin, int extent, int size) {
    double p = std::floor((s - origin + 0.5) * size / extent);
    return p < 0 ? 0 : p >= size ? size - 1 : int(p);
}

// How far from picture pixel p the nearest pixel some device pixel shows
// lies: 0 where p itself is shown.
int NearestShown(int p, int extent, int size) {
    int best = size;
    for (int s = 0; s < extent; ++s) best = std::min(best, std::abs(Sampled(s, 0, extent, size) - p));
    return best;
}

struct Case {
    Screen screen;
    double ratio;
    modes::Size mode;
    Mapping mapping;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Screen& screen : Screens)
        for (double ratio : Ratios)
            for (const modes::Size& mode : modes::Offered)
                cases.push_back({screen,
                                 ratio,
                                 mode,
                                 {scaler::PictureRect(mode.width, mode.height, screen.width, screen.height), mode.width,
                                  mode.height, ratio}});
    return cases;
}

std::string Name(const Case& c) {
    return testing::PrintToString(c.mode.width) + "x" + testing::PrintToString(c.mode.height) + " on " + c.screen.what +
           " at ratio " + testing::PrintToString(c.ratio);
}

// The input positions a pointer can report along an axis of `extent`
// device pixels: whole input units, as mousemove reports CSS pixels.
int Units(int extent, double ratio) { return int(std::floor(extent / ratio)); }

}  // namespace

// Across the whole screen, bars included, along each axis and diagonally,
// forth and back: no one-unit step moves the reported position by more
// than one pixel on either axis, and the walk reaches both edges.
TEST(PointerRule, OneUnitStepsNeverMoveMoreThanOnePixelAtAnyScale) {
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(Name(c));
        const int ux = Units(c.screen.width, c.ratio), uy = Units(c.screen.height, c.ratio);
        struct Walk {
            int x0, y0, dx, dy, steps;
        } walks[] = {
            {0, uy / 2, 1, 0, ux - 1},           // left to right through the middle
            {ux - 1, uy / 3, -1, 0, ux - 1},     // and back, higher up
            {ux / 2, 0, 0, 1, uy - 1},           // top to bottom
            {ux / 4, uy - 1, 0, -1, uy - 1},     // bottom to top
            {0, 0, 1, 1, std::min(ux, uy) - 1},  // diagonally
            {ux - 1, 0, -1, 1, std::min(ux, uy) - 1},
        };
        for (const Walk& w : walks) {
            Track track;
            Seen first = Motion(track, c.mapping, w.x0 * c.ratio, w.y0 * c.ratio, 0);
            ASSERT_TRUE(first.moved);
            int x = first.x, y = first.y, minX = x, maxX = x, minY = y, maxY = y;
            for (int i = 1; i <= w.steps; ++i) {
                Seen seen = Motion(track, c.mapping, (w.x0 + i * w.dx) * c.ratio, (w.y0 + i * w.dy) * c.ratio, 0);
                ASSERT_LE(std::abs(seen.x - x), 1) << "step " << i << " from x " << x;
                ASSERT_LE(std::abs(seen.y - y), 1) << "step " << i << " from y " << y;
                ASSERT_FALSE(seen.jump) << "step " << i;
                // A step moves the reported position its own way or not at all.
                ASSERT_GE((seen.x - x) * w.dx, 0) << "step " << i;
                ASSERT_GE((seen.y - y) * w.dy, 0) << "step " << i;
                x = seen.x;
                y = seen.y;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            // A walk across the screen covers the picture, edge to edge,
            // even where it is shown smaller than its mode and the mouse
            // feels slower, given as many steps as the mode has pixels.
            if (w.dx != 0 && w.dy == 0 && w.steps >= c.mode.width) {
                EXPECT_EQ(w.dx > 0 ? maxX : minX, w.dx > 0 ? c.mode.width - 1 : 0);
            }
        }
    }
}

// From places along a walk, a move of two mode pixels' worth (and of more
// than one unit) in either direction on either axis is a jump: it moves the
// reported position by two or more, wherever the picture leaves room.
TEST(PointerRule, TwoPixelsWorthOfMoveIsAJumpAtAnyScale) {
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(Name(c));
        const int ux = Units(c.screen.width, c.ratio), uy = Units(c.screen.height, c.ratio);
        // Units covering two mode pixels, by the place's size in device pixels.
        const double perPixelX = double(c.mapping.place.w) / c.mode.width,
                     perPixelY = double(c.mapping.place.h) / c.mode.height;
        const int jumpX = std::max(2, int(std::ceil(2 * perPixelX / c.ratio - 1e-9))),
                  jumpY = std::max(2, int(std::ceil(2 * perPixelY / c.ratio - 1e-9)));
        Track track;
        Motion(track, c.mapping, 0, (uy / 2) * c.ratio, 0);
        int tested = 0;
        for (int i = 1; i < ux; ++i) {
            Motion(track, c.mapping, i * c.ratio, (uy / 2) * c.ratio, 0);
            if (i % 5 != 0) continue;
            for (int sign : {1, -1}) {
                for (bool alongX : {true, false}) {
                    Track jumped = track;
                    const int at = alongX ? track.x : track.y, size = alongX ? c.mode.width : c.mode.height;
                    const double tx = i + (alongX ? sign * jumpX : 0), ty = uy / 2 + (alongX ? 0 : sign * jumpY);
                    Seen seen = Motion(jumped, c.mapping, tx * c.ratio, ty * c.ratio, 0);
                    const bool room = sign > 0 ? at + 2 <= size - 1 : at - 2 >= 0;
                    if (!room) continue;
                    ++tested;
                    ASSERT_TRUE(seen.moved && seen.jump)
                        << (alongX ? "x" : "y") << " from " << at << " by " << sign << " jump, step " << i;
                    ASSERT_GE(std::abs((alongX ? seen.x : seen.y) - at), 2);
                }
            }
        }
        EXPECT_GT(tested, 0);
    }
}

// Motion the system merged between two reads of its queue (Windows', Wine's)
// adds up as its one-pixel steps would have: a 125 Hz hand read once a frame
// is two-pixel steps, which end it on a magnified picture too, while the
// same hand's one-pixel steps one by one never jump. `within` bounds the
// messages before the first jump: each moves g = merged * mode / place mode
// pixels, 1 < g < 2, so the position's fraction gains g - 1 a message and
// crosses two pixel edges in one message after at most 1 / (g - 1).
TEST(PointerRule, MergedMotionAddsUpAsItsStepsWould) {
    struct MergedCase {
        int screenW, screenH, modeW, modeH;
        int merged;  // device pixels per message
        int within;  // messages before the first jump, at most
    };
    const MergedCase cases[] = {
        {1920, 1080, 800, 600, 2, 9},   // 1440x1080: 1.111 mode pixels a message
        {1920, 1080, 1024, 768, 2, 3},  // 1440x1080: 1.422
        {1280, 1024, 800, 600, 2, 4},   // 1280x960: 1.25
        {1920, 1080, 800, 600, 3, 2},   // 1.667
    };
    for (const MergedCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screenW << "x" << k.screenH << ", mode " << k.modeW << "x" << k.modeH
                                        << ", " << k.merged << " pixels a message");
        Mapping m{scaler::PictureRect(k.modeW, k.modeH, k.screenW, k.screenH), k.modeW, k.modeH, 1.0};
        const double y = m.place.y + m.place.h / 2;
        Track merged, single;
        Motion(merged, m, m.place.x + 10, y, 0);
        Motion(single, m, m.place.x + 10, y, 0);
        int jumpAt = 0;
        for (int i = 1; i <= 40 && !jumpAt; ++i)
            if (Motion(merged, m, m.place.x + 10 + i * k.merged, y, 0).jump) jumpAt = i;
        EXPECT_GE(jumpAt, 1);
        EXPECT_LE(jumpAt, k.within);
        for (int i = 1; i <= 40 * k.merged; ++i)
            ASSERT_FALSE(Motion(single, m, m.place.x + 10 + i, y, 0).jump) << "one-pixel step " << i;
    }
}

// After a switch into each mode from a cursor on every column (and row) of
// the mode before, the program keeps its pixel: the cursor is warped where
// that pixel is shown (or the nearest one where the scaled picture shows it
// nowhere),
// the warp's landing is no move, and one-unit steps go on from that pixel.
TEST(PointerRule, TheWarpAfterANewPictureKeepsThePixel) {
    for (const Screen& screen : Screens) {
        for (const modes::Size& mode : modes::Offered) {
            SCOPED_TRACE(testing::Message() << mode.width << "x" << mode.height << " on " << screen.what);
            const Mapping next{scaler::PictureRect(mode.width, mode.height, screen.width, screen.height), mode.width,
                               mode.height, 1.0};
            for (int axis = 0; axis < 2; ++axis) {
                const int size = axis == 0 ? mode.width : mode.height;
                const int extent = axis == 0 ? next.place.w : next.place.h;
                const int origin = axis == 0 ? next.place.x : next.place.y;
                for (int p = 0; p < size; ++p) {
                    // A cursor the program saw at p on this axis (its column
                    // or row), somewhere in the middle on the other.
                    Track track;
                    track.known = true;
                    track.x = axis == 0 ? p : mode.width / 2;
                    track.y = axis == 0 ? mode.height / 2 : p;
                    const Cursor far{true, 0, 0};
                    pointer::Warp warp = NewPicture(track, next, far, true, 1000);
                    const int want = p, other = axis == 0 ? mode.height / 2 : mode.width / 2;
                    if (!warp.needed) {
                        // Only where the far corner already shows the pixel.
                        ASSERT_EQ(Sampled(0, origin, extent, size), want);
                        continue;
                    }
                    const int landed = axis == 0 ? warp.x : warp.y;
                    ASSERT_EQ(std::abs(Sampled(landed, origin, extent, size) - want), NearestShown(want, extent, size))
                        << "pixel " << p;
                    Seen landing = Motion(track, next, warp.x, warp.y, 1100);
                    ASSERT_FALSE(landing.moved) << "pixel " << p;
                    ASSERT_EQ(axis == 0 ? track.x : track.y, want);
                    ASSERT_EQ(axis == 0 ? track.y : track.x, other);
                    const double ahead = landed + (p + 1 < size ? 1 : -1);
                    Seen step = Motion(track, next, axis == 0 ? ahead : warp.x, axis == 0 ? warp.y : ahead, 1200);
                    ASSERT_LE(std::abs((axis == 0 ? step.x : step.y) - want), 1) << "pixel " << p;
                    ASSERT_FALSE(step.jump);
                }
            }
        }
    }
}

// A page cannot warp the pointer. After a switch to a smaller mode the
// reported position is clamped and the next steps count from where the
// pointer really is: a step back is seen within one pixel's worth of
// screen, and a step on never moves the other way.
TEST(PointerRule, WithoutAWarpNoMoveIsLostAndNoneInvented) {
    for (double ratio : Ratios) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        const int width = 1920, height = 1080;
        const Mapping big{scaler::PictureRect(1024, 768, width, height), 1024, 768, ratio};
        const Mapping small{scaler::PictureRect(320, 200, width, height), 320, 200, ratio};
        Track track;
        const double ux = std::floor(1700 / ratio), uy = std::floor(1000 / ratio);  // lower right
        Motion(track, big, ux * ratio, uy * ratio, 0);
        ASSERT_GT(track.x, 319);
        pointer::Warp warp = NewPicture(track, small, {true, ux * ratio, uy * ratio}, false, 0);
        EXPECT_FALSE(warp.needed);
        EXPECT_EQ(track.x, 319);
        EXPECT_EQ(track.y, 199);
        // Back towards the picture, one unit at a time: the first pixel's
        // worth of screen already moves it.
        const int perPixel = int(std::ceil(double(small.place.w) / 320 / ratio));
        int x = track.x, moves = 0;
        for (int i = 1; i <= perPixel; ++i) {
            Seen seen = Motion(track, small, (ux - i) * ratio, uy * ratio, 1);
            ASSERT_LE(seen.x, x);
            if (seen.x < x) ++moves;
            x = seen.x;
        }
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(x, 318);
        // And on, never the wrong way.
        for (int i = perPixel + 1; i < perPixel + 40; ++i) {
            Seen seen = Motion(track, small, (ux - i) * ratio, uy * ratio, 1);
            ASSERT_LE(seen.x, x);
            ASSERT_GE(seen.x, x - 1);
            x = seen.x;
        }
    }
}

// The pointer's coordinates change with the picture (a canvas that went full
// screen moved its origin): given where the pointer is in the new ones, the
// next one-unit step is a step, not the origin's shift.
TEST(PointerRule, ANewOriginBetweenTwoStepsIsNoJump) {
    const Mapping window{scaler::PictureRect(800, 600, 1000, 700), 800, 600, 1.25};
    const Mapping full{scaler::PictureRect(800, 600, 1920, 1080), 800, 600, 1.25};
    Track track;
    Motion(track, window, 500, 300, 0);
    const int x = track.x, y = track.y;
    // The same point of the screen, 87 device pixels lower in the new canvas.
    NewPicture(track, full, {true, 500 + 460, 300 + 87}, false, 0);
    EXPECT_EQ(track.x, x);
    EXPECT_EQ(track.y, y);
    Seen seen = Motion(track, full, 500 + 460 + 1.25, 300 + 87, 0);
    EXPECT_FALSE(seen.jump);
    EXPECT_LE(std::abs(seen.x - x), 1);
    EXPECT_EQ(seen.y, y);
}

namespace {

// Feeds motion events and collects what a window would get.
struct Cursor1 {
    Track track;
    Mapping mapping{{0, 0, 800, 600}, 800, 600, 1.0};
    int screenX = 0, screenY = 0;  // where the system's cursor is
    uint64_t now = 1000;
    std::vector<std::pair<int, int>> posted;

    void MoveTo(int sx, int sy) {
        screenX = sx;
        screenY = sy;
        Event(sx, sy);
    }
    void Event(int sx, int sy, Cursor cursor = {}) {
        Seen seen = Motion(track, mapping, sx, sy, now, cursor);
        if (seen.moved) posted.push_back({seen.x, seen.y});
    }
    // A mode switch as a back end that can warp makes it.
    bool Switch(int w, int h, int screenW, int screenH) {
        mapping = {scaler::PictureRect(w, h, screenW, screenH), w, h, 1.0};
        pointer::Warp warp = NewPicture(track, mapping, {true, double(screenX), double(screenY)}, true, now);
        if (!warp.needed) return false;
        screenX = warp.x;
        screenY = warp.y;
        return true;
    }
};

}  // namespace

TEST(PointerRule, MotionIsPostedOncePerPicturePixel) {
    Cursor1 c;
    c.Switch(320, 200, 800, 600);
    c.MoveTo(400, 300);  // picture (160, 100)
    c.MoveTo(401, 302);  // same picture pixel: 2.5 columns and 3 rows per pixel
    c.MoveTo(403, 303);  // (161, 101)
    ASSERT_EQ(c.posted.size(), 2u);
    EXPECT_EQ(c.posted[0], std::make_pair(160, 100));
    EXPECT_EQ(c.posted[1], std::make_pair(161, 101));
}

TEST(PointerRule, ModeSwitchKeepsTheCursorOnItsPicturePixel) {
    Cursor1 c;
    c.Switch(320, 200, 800, 600);
    c.MoveTo(253, 304);  // picture (101, 101)
    ASSERT_EQ(c.posted.size(), 1u);
    EXPECT_EQ(c.posted[0], std::make_pair(101, 101));

    ASSERT_TRUE(c.Switch(800, 600, 800, 600));
    EXPECT_EQ(c.screenX, 101);
    EXPECT_EQ(c.screenY, 101);
    c.Event(253, 304);  // queued before the switch: old mapping, dropped
    c.Event(101, 101);  // the warp lands
    EXPECT_EQ(c.posted.size(), 1u);
    c.MoveTo(102, 101);  // one real pixel
    ASSERT_EQ(c.posted.size(), 2u);
    EXPECT_EQ(c.posted[1], std::make_pair(102, 101));
}

TEST(PointerRule, ModeSwitchClampsTheCursorIntoASmallerPicture) {
    Cursor1 c;
    c.MoveTo(700, 500);
    ASSERT_TRUE(c.Switch(320, 200, 800, 600));
    c.Event(c.screenX, c.screenY);
    EXPECT_EQ(c.posted.size(), 1u);  // the clamp itself is not a move
    EXPECT_EQ(Sampled(c.screenX, 0, 800, 320), 319);
    EXPECT_EQ(Sampled(c.screenY, 0, 600, 200), 199);
    c.MoveTo(c.screenX - 3, c.screenY);  // one picture pixel left
    ASSERT_EQ(c.posted.size(), 2u);
    EXPECT_EQ(c.posted[1], std::make_pair(318, 199));
}

TEST(PointerRule, ScalingChangeOfTheSameScreenPositionIsNoJump) {
    // Without the warp, screen (400, 300) would read as (160, 100) after the
    // switch, 240 pixels away from where the program last saw the cursor.
    Cursor1 c;
    c.MoveTo(400, 300);
    ASSERT_TRUE(c.Switch(640, 400, 1280, 800));  // 4:3 in the middle of a 16:10 screen
    c.Event(400, 300);                           // stale
    c.Event(c.screenX, c.screenY);
    c.MoveTo(c.screenX, c.screenY);
    EXPECT_EQ(c.posted.size(), 1u);
}

TEST(PointerRule, StaleMotionIsHeldBackUntilTheWarpLandsOrItsDeadline) {
    // Without a word on the cursor, the hold ends at the deadline.
    Cursor1 c;
    c.MoveTo(700, 500);
    ASSERT_TRUE(c.Switch(320, 200, 800, 600));
    c.now += pointer::WarpSettleMicros / 2;
    c.Event(10, 10);
    EXPECT_EQ(c.posted.size(), 1u);
    c.now += pointer::WarpSettleMicros;
    c.Event(10, 10);
    ASSERT_EQ(c.posted.size(), 2u);
    EXPECT_EQ(c.posted[1], std::make_pair(4, 3));
    // Where the back end says the cursor stands on the warp's target, motion
    // elsewhere was queued before the warp, and is held back past the settle
    // time, but never for more than a second after the warp.
    struct Case {
        uint64_t after;  // microseconds since the warp
        bool onTarget;   // the cursor stands on the warp's target
        bool posted;     // the event at (10, 10) is counted: a jump to (4, 3)
    };
    const Case cases[] = {
        {100000, false, false}, {100000, true, false}, {249999, true, false},
        {250000, false, true},  {400000, true, false}, {999999, true, false},
        {1000000, true, true},  {5000000, true, true}, {5000000, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.after << " us after the warp, cursor on target " << k.onTarget);
        Cursor1 d;
        d.MoveTo(700, 500);
        ASSERT_TRUE(d.Switch(320, 200, 800, 600));
        d.now += k.after;
        Cursor cursor = k.onTarget ? Cursor{true, double(d.screenX), double(d.screenY)} : Cursor{true, 10, 10};
        Seen seen = Motion(d.track, d.mapping, 10, 10, d.now, cursor);
        EXPECT_EQ(seen.moved, k.posted);
        if (k.posted) {
            EXPECT_TRUE(seen.jump);
            EXPECT_EQ(std::make_pair(seen.x, seen.y), std::make_pair(4, 3));
        }
    }
    // A stale event held back leaves the warp's landing to end the hold.
    Cursor1 d;
    d.MoveTo(700, 500);
    ASSERT_TRUE(d.Switch(320, 200, 800, 600));
    d.now += 400000;
    d.Event(700, 500, {true, double(d.screenX), double(d.screenY)});
    EXPECT_EQ(d.posted.size(), 1u);
    d.Event(d.screenX, d.screenY);  // lands
    d.Event(d.screenX - 3, d.screenY);
    ASSERT_EQ(d.posted.size(), 2u);
    EXPECT_EQ(d.posted[1], std::make_pair(318, 199));
}

TEST(PointerRule, NoWarpWhenNothingIsKnownOrTheCursorIsAlreadyThere) {
    Cursor1 c;
    EXPECT_FALSE(c.Switch(320, 200, 800, 600));  // no motion seen yet
    c.MoveTo(401, 301);                          // picture (160, 100)
    EXPECT_FALSE(c.Switch(320, 200, 800, 600));  // same mode again
    c.MoveTo(401, 301);
    c.MoveTo(403, 303);
    ASSERT_EQ(c.posted.size(), 2u);
    EXPECT_EQ(c.posted[1], std::make_pair(161, 101));
}

// The black outputs judge motion 1:1 with the same rule:
// a jump straight across or straight down is a jump too.
TEST(PointerRule, OneToOneJumpsOnEitherAxisAlone) {
    const Mapping monitor{{0, 0, 1280, 1024}, 1280, 1024, 1.0};
    const struct {
        int dx, dy;
        bool jump;
    } cases[] = {{1, 1, false}, {1, 0, false}, {0, -1, false}, {2, 0, true},  {0, 2, true},
                 {-2, 0, true}, {0, -3, true}, {2, 2, true},   {-1, 1, false}};
    for (const auto& c : cases) {
        Track track;
        Motion(track, monitor, 600, 500, 0);
        Seen seen = Motion(track, monitor, 600 + c.dx, 500 + c.dy, 0);
        EXPECT_EQ(seen.jump, c.jump) << c.dx << ", " << c.dy;
        EXPECT_EQ(seen.x, 600 + c.dx);
        EXPECT_EQ(seen.y, 500 + c.dy);
    }
}
