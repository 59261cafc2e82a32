// velkaro.scr's mouse: messages queued before its cursor warp, and the
// black windows of the other monitors, where a jump on either axis ends it.
#include <gtest/gtest.h>

#include "platform/gdi/blank_mouse.h"
#include "pointer.h"

namespace {

TEST(ScrWarp, MotionQueuedBeforeTheWarpIsStaleWhileTheCursorStaysPut) {
    // 800x600 on an 800x600 screen, the pointer at (100, 100); key 5 makes
    // it 640x480 on the same screen, and picture pixel (100, 100) is shown
    // at screen pixel (125, 125) alone: the warp goes there.
    pointer::Track track;
    const uint64_t start = 1000000;
    ASSERT_TRUE(pointer::Motion(track, {{0, 0, 800, 600}, 800, 600}, 100, 100, start).moved);
    const pointer::Mapping smaller{{0, 0, 800, 600}, 640, 480};
    pointer::Warp warp = pointer::NewPicture(track, smaller, {true, 100, 100}, true, start);
    ASSERT_TRUE(warp.needed);
    ASSERT_EQ(warp.x, 125);
    ASSERT_EQ(warp.y, 125);

    // Each message comes late, after the warp's settling time, on a busy
    // system.
    struct Case {
        const char* what;
        int x, y, cursorX, cursorY;
        bool stale;
    } cases[] = {
        {"old position, cursor where the warp put it", 100, 100, 125, 125, true},
        {"one pixel off the target, cursor still there", 124, 125, 125, 125, true},
        {"the warp landing", 125, 125, 125, 125, false},
        {"the user moved on since", 100, 100, 300, 200, false},
        {"the user moved one pixel since", 126, 125, 126, 125, false},
    };
    const uint64_t late = start + 2 * pointer::WarpSettleMicros;
    for (const Case& c : cases) {
        pointer::Track t = track;
        pointer::Seen seen = pointer::Motion(t, smaller, c.x, c.y, late, {true, double(c.cursorX), double(c.cursorY)});
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.warping, c.stale);
        if (c.stale) {
            EXPECT_FALSE(seen.moved);
        }
    }
}

TEST(ScrBlankWindows, JumpOnEitherAxisEndsIt) {
    // Two monitors: the primary 1024x768 at 0,0 and another 800x600 left of
    // it, at -800,0: the virtual screen is 1824x768 from (-800, 0).
    const gdipointer::VirtualScreen screen{-800, 0, 1824, 768};
    struct Case {
        const char* what;
        int fromX, fromY, toX, toY;
        bool ends;
    } cases[] = {
        {"one pixel right", -500, 300, -499, 300, false},
        {"one pixel down", -500, 300, -500, 301, false},
        {"one pixel diagonally", -500, 300, -499, 299, false},
        {"two pixels straight across", -500, 300, -498, 300, true},
        {"two pixels straight down", -500, 300, -500, 302, true},
        {"two pixels straight up", -500, 300, -500, 298, true},
        {"a diagonal jump", -500, 300, -490, 310, true},
        {"onto the primary monitor by one pixel", -1, 300, 0, 300, false},
        {"at the far left edge, two pixels", -798, 10, -800, 10, true},
    };
    for (const Case& c : cases) {
        pointer::Track track;
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(gdipointer::BlankMotion(track, screen, c.fromX, c.fromY, 0)) << "the first message only records";
        EXPECT_EQ(gdipointer::BlankMotion(track, screen, c.toX, c.toY, 1000), c.ends);
    }
}

TEST(ScrBlankWindows, OnePixelStepsNeverEndIt) {
    // Steps of one pixel add up to a long way without ending it.
    const gdipointer::VirtualScreen screen{-800, 0, 1824, 768};
    pointer::Track track;
    int x = -790, y = 5;
    bool ended = gdipointer::BlankMotion(track, screen, x, y, 0);
    for (int i = 0; i < 700; ++i) ended |= gdipointer::BlankMotion(track, screen, ++x, y, 0);
    for (int i = 0; i < 500; ++i) ended |= gdipointer::BlankMotion(track, screen, x, ++y, 0);
    EXPECT_FALSE(ended);
}

}  // namespace
