// When a flip may leave: a flip waits for the display's retrace, as on the
// hardware. Where the display has a clock that waits for it (a renderer's
// vsync, the compositor's DwmFlush), that clock paces the flips as long as
// it waits; one that stops waiting is dropped, and a timer at the refresh
// period stands in for it. VELKARO_VSYNC=0 turns pacing off (benchmarks).
#pragma once
#include <cstdint>

namespace pacing {

// The clock is dropped after this many flips in a row it did not hold.
constexpr int FastWaitLimit = 30;

struct State {
    int64_t period = 16667;  // microseconds between refreshes
    bool clock = false;      // the display's clock paces the flips
    int fastWaits = 0;       // flips in a row the clock did not hold
    uint64_t lastFlip = 0;   // when the previous flip went out
    uint64_t deadline = 0;   // when the timer lets the next flip go
};

// The refresh period of a display of `hertz`; rates outside 30 to 500 Hz
// (0 where the system does not say) count as 60.
int64_t PeriodFor(int hertz);

// Whether the value of VELKARO_VSYNC (null when unset) turns pacing off.
bool Off(const char* velkaroVsync);

// A new display: its period and whether it has a clock to try.
void Start(State& state, int64_t period, bool clock);

// What to do about one flip.
struct Step {
    bool clockAccepted;  // the display's clock held this flip: nothing more to wait
    bool sleep;          // otherwise: sleep until `until` (when false, go on at once)
    uint64_t until;
};

// One flip, whose wait for the display's clock (if the state has one) ran
// from `waitStart` to `now` (equal where there is no clock to wait on). The
// clock is accepted when it held the flip a third of a period or the flips
// come a refresh apart; otherwise, and without a clock, the timer decides.
// A deadline already past never stops pacing: the next one is a period
// from now, and the frames that were late are not made up.
Step Flip(State& state, uint64_t waitStart, uint64_t now);

}  // namespace pacing
