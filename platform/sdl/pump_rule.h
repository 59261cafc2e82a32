// When the SDL back end may leave SDL's event pump out. On X11 the pump
// reads the connection several times and walks SDL's own bookkeeping, which
// was a fifth of a paced frame's CPU; most frames it finds nothing. The
// check that replaces it reads the connection once. SDL keeps some work
// for later pumps (a focus change settles 200 ms after it arrives), so it
// pumps on for a while after anything came, and now and then regardless.
#pragma once
#include <cstdint>

namespace pumprule {

// After anything was pending, pump every time for this long.
constexpr uint64_t BusyMicros = 500000;
// Otherwise pump at least this often.
constexpr uint64_t IdleMicros = 100000;

struct State {
    bool pumped = false;    // pumped at least once
    uint64_t lastPump = 0;  // when it last pumped
    uint64_t lastBusy = 0;  // when something was last pending
};

// Whether to pump at `now`, given whether anything is pending (on the
// connection or in SDL's queue); a true answer counts as a pump.
bool PumpNow(State& state, uint64_t now, bool pending);

}  // namespace pumprule
