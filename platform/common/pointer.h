// The mouse as the program sees it, on every back end. The program judges
// WM_MOUSEMOVE in its mode's pixels, where one step of the device was one
// pixel: a step of at most one pixel on each axis never ends it, a jump of
// two or more does. That meaning holds here whatever the picture's scale:
// - a step of at most one unit of the input's own resolution on each axis
//   (a device pixel, a CSS pixel at any device-pixel ratio) moves the
//   reported position by at most one mode pixel on either axis, also where
//   the picture is shown smaller than its mode;
// - a move covering two mode pixels' worth of screen or more on an axis
//   moves it by two or more on that axis, as far as the picture reaches;
// - the first event only records where the pointer is.
// The reported position follows the pointer relatively: where a one-unit
// step would cross more than one mode pixel, it moves one and the
// difference is dropped, so a picture shown smaller than its mode feels
// like a slower mouse, with the cursor hidden anyway. A longer step that is
// no jump keeps its fraction: the system merged it from steps that would
// have added up.
#pragma once
#include <cstdint>

#include "scaler.h"

namespace pointer {

// How pointer positions meet the picture: where it lies, in the device
// pixels positions come in, the mode's size, and the size of one step of
// the input in those device pixels (1 for a device pixel; a CSS pixel at a
// device-pixel ratio of 1.25 is 1.25; fractional positions are fine).
struct Mapping {
    scaler::Rect place;
    int width, height;
    double unit = 1.0;
};

struct Track {
    bool known = false;     // an event has been seen
    int x = 0, y = 0;       // the reported position, in mode pixels
    double tx = 0, ty = 0;  // where that stands inside pixel (x, y), in mode pixels
    double sx = 0, sy = 0;  // the last event's position, device pixels
    bool warping = false;   // moved by us: motion is stale until it lands
    int warpX = 0, warpY = 0;
    uint64_t warpDeadline = 0;
};

// Where the system's cursor is now, for a back end that can ask; it tells
// motion queued before a warp from motion after it.
struct Cursor {
    bool known = false;
    double x = 0, y = 0;
};

// What one motion event means for the program.
struct Seen {
    bool moved;  // a WM_MOUSEMOVE to post: the first event, or a new position
    int x, y;    // the reported position
    bool jump;   // moved two pixels or more on an axis: the program ends
};

// How long motion is held back while our warp has not shown up.
constexpr uint64_t WarpSettleMicros = 250000;
// Past the settle time, motion away from the warp's target while the cursor
// stands on it is still taken as queued before the warp, but only this long
// after the warp: a system whose cursor never leaves the target must not
// keep the hand from ending the program.
constexpr uint64_t WarpStaleMicros = 1000000;

// A motion event at device position (sx, sy), at time `now` (microseconds).
Seen Motion(Track& track, const Mapping& mapping, double sx, double sy, uint64_t now, Cursor cursor = {});

// A tap on a touch screen ends the program as a jump of the mouse does:
// the moves to post (at most two; the first motion only records a place).
int Tap(Track& track, const Mapping& mapping, double sx, double sy, uint64_t now, Seen moves[2]);

// Where the cursor must be warped to after a new picture, if anywhere.
struct Warp {
    bool needed;
    int x, y;  // device pixels
};

// The picture changed (a mode switch, a new screen or window size): the
// reported position is kept, clamped into the new picture. `cursor` is
// where the pointer is now, in the new mapping's device pixels, where the
// back end knows. A back end that can warp is told where to put the cursor
// so that it shows that pixel, and the warp's own motion is swallowed until
// it lands (or for WarpSettleMicros). One that cannot (`canWarp` false)
// keeps counting from where the pointer is: no move is lost, none invented.
Warp NewPicture(Track& track, const Mapping& mapping, Cursor cursor, bool canWarp, uint64_t now);

}  // namespace pointer
