#include "pointer.h"

#include <cmath>
#include <cstdlib>

namespace pointer {

namespace {

// Steps this close to one unit or to two pixels' worth count as such:
// positions scaled by a device-pixel ratio are not exact.
constexpr double Slack = 1e-9;

// The highest position inside the picture, a hair inside its last pixel.
double Top(int size) { return size - 1e-6; }

double Clamp(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

// The pointer's place along one axis of the picture, in mode pixels: the
// centre of the input unit at device position s.
double Place(double s, double unit, int origin, int extent, int size) {
    return Clamp((s - origin + unit / 2) * size / extent, 0, Top(size));
}

// One axis of a move from device position `from` to `to`.
void Step(double from, double to, double unit, int extent, int size, int* reported, double* at) {
    double d = to - from;
    if (d == 0) return;
    double moved = d * size / extent;  // mode pixels' worth
    bool oneUnit = std::fabs(d) <= unit * (1 + Slack);
    double t = Clamp(*at + moved, 0, Top(size));
    int r = int(std::floor(t));
    // Only a one-unit step is held to one pixel: a longer one is motion the
    // system merged (Windows' queue, Wine's), whose fractions must add up as
    // its steps' would have.
    if (oneUnit && (r > *reported + 1 || r < *reported - 1)) {
        r = r > *reported ? *reported + 1 : *reported - 1;
        t = r + 0.5;
    }
    *reported = r;
    *at = t;
}

bool Valid(const Mapping& m) { return m.width > 0 && m.height > 0 && m.place.w > 0 && m.place.h > 0; }

}  // namespace

Seen Motion(Track& track, const Mapping& m, double sx, double sy, uint64_t now, Cursor cursor) {
    Seen seen{false, track.x, track.y, false};
    if (!Valid(m)) return seen;
    if (track.warping) {
        bool landed = sx == track.warpX && sy == track.warpY;
        // Where the cursor is known to stand on the warp's target, anything
        // else was queued before the warp, if it comes within reason.
        bool stale = !landed && cursor.known && cursor.x == track.warpX && cursor.y == track.warpY &&
                     now < track.warpDeadline - WarpSettleMicros + WarpStaleMicros;
        if (landed || (!stale && now >= track.warpDeadline)) track.warping = false;
        if (landed || track.warping) return seen;
        // The warp never showed: count from where it was meant to put the cursor.
    }
    if (!track.known) {
        track.known = true;
        track.tx = Place(sx, m.unit, m.place.x, m.place.w, m.width);
        track.ty = Place(sy, m.unit, m.place.y, m.place.h, m.height);
        track.x = int(track.tx);
        track.y = int(track.ty);
        track.sx = sx;
        track.sy = sy;
        return {true, track.x, track.y, false};
    }
    int x = track.x, y = track.y;
    Step(track.sx, sx, m.unit, m.place.w, m.width, &track.x, &track.tx);
    Step(track.sy, sy, m.unit, m.place.h, m.height, &track.y, &track.ty);
    track.sx = sx;
    track.sy = sy;
    if (track.x == x && track.y == y) return seen;
    return {true, track.x, track.y, std::abs(track.x - x) > 1 || std::abs(track.y - y) > 1};
}

int Tap(Track& track, const Mapping& m, double sx, double sy, uint64_t now, Seen moves[2]) {
    int n = 0;
    Seen seen = Motion(track, m, sx, sy, now);
    if (seen.moved) moves[n++] = seen;
    if (seen.jump || !Valid(m)) return n;
    // Then two pixels' worth and one unit more, towards the middle.
    double away = 2.0 * m.place.w / m.width + m.unit;
    seen = Motion(track, m, track.x < m.width / 2 ? sx + away : sx - away, sy, now);
    if (seen.moved) moves[n++] = seen;
    return n;
}

Warp NewPicture(Track& track, const Mapping& m, Cursor cursor, bool canWarp, uint64_t now) {
    track.warping = false;
    if (!track.known || !Valid(m)) return {false, 0, 0};
    if (track.x >= m.width) track.x = m.width - 1;
    if (track.y >= m.height) track.y = m.height - 1;
    if (cursor.known) {
        double tx = Place(cursor.x, m.unit, m.place.x, m.place.w, m.width);
        double ty = Place(cursor.y, m.unit, m.place.y, m.place.h, m.height);
        track.sx = cursor.x;
        track.sy = cursor.y;
        if (int(tx) == track.x && int(ty) == track.y) {
            // Already on its pixel: nothing to move.
            track.tx = tx;
            track.ty = ty;
            return {false, 0, 0};
        }
    }
    track.tx = track.x + 0.5;
    track.ty = track.y + 0.5;
    if (!canWarp) return {false, 0, 0};
    int wx, wy;
    scaler::ScreenFromPicture(m.place, m.width, m.height, track.x, track.y, &wx, &wy);
    track.warping = true;
    track.warpX = wx;
    track.warpY = wy;
    track.warpDeadline = now + WarpSettleMicros;
    track.sx = wx;
    track.sy = wy;
    return {true, wx, wy};
}

}  // namespace pointer
