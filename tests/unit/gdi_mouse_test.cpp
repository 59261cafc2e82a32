// velkaro.scr's mouse: messages queued before its cursor warp.
#include <gtest/gtest.h>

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

}  // namespace
