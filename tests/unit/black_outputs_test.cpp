// The black outputs: a jump on either axis between two
// reads of the queue ends the program, one-pixel steps never do.
#include <gtest/gtest.h>

#include "black_outputs.h"

namespace {

// Two monitors: the primary 1024x768 at 0,0 and another 800x600 left of it,
// at -800,0: the desktop is 1824x768 from (-800, 0).
const scaler::Rect Desktop{-800, 0, 1824, 768};

TEST(BlackOutputs, JumpOnEitherAxisEndsIt) {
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
        blackoutputs::Watch watch;
        SCOPED_TRACE(c.what);
        blackoutputs::Motion(watch, Desktop, c.fromX, c.fromY, 0);
        EXPECT_FALSE(blackoutputs::Read(watch)) << "the first position only records";
        blackoutputs::Motion(watch, Desktop, c.toX, c.toY, 1000);
        EXPECT_EQ(blackoutputs::Read(watch), c.ends);
    }
}

TEST(BlackOutputs, StepsCountTogetherBetweenReads) {
    // Steps of one pixel: read after each (a slow nudge, one a frame), they
    // go a long way without ending it; two or more between two reads (a
    // hand, several events a frame) end it.
    struct Case {
        const char* what;
        int stepsPerRead, dx, dy;
        bool ends;
    } cases[] = {
        {"a slow nudge across", 1, 1, 0, false}, {"a slow nudge down", 1, 0, 1, false},
        {"a slow diagonal", 1, 1, 1, false},     {"a 125 Hz mouse at 60 frames/s", 2, 1, 0, true},
        {"a 1 kHz mouse", 16, 0, 1, true},       {"two steps there and back", 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blackoutputs::Watch watch;
        int x = -790, y = 5;
        blackoutputs::Motion(watch, Desktop, x, y, 0);
        bool ended = blackoutputs::Read(watch);
        for (int read = 0; read < 500 && !ended; ++read) {
            for (int s = 0; s < c.stepsPerRead; ++s) {
                bool back = c.dx == 0 && c.dy == 0 && s % 2 == 1;
                x += back ? -1 : (c.dx == 0 && c.dy == 0 ? 1 : c.dx);
                y += c.dy;
                blackoutputs::Motion(watch, Desktop, x, y, 0);
            }
            ended = blackoutputs::Read(watch);
        }
        EXPECT_EQ(ended, c.ends);
    }
}

}  // namespace
