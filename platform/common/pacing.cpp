#include "pacing.h"

#include <cstring>

namespace pacing {

int64_t PeriodFor(int hertz) {
    if (hertz < 30 || hertz > 500) hertz = 60;
    return 1000000 / hertz;
}

bool Off(const char* velkaroVsync) { return velkaroVsync && std::strcmp(velkaroVsync, "0") == 0; }

void Start(State& state, int64_t period, bool clock) {
    state.period = period > 0 ? period : PeriodFor(0);
    state.clock = clock;
    state.fastWaits = 0;
}

Step Flip(State& state, uint64_t waitStart, uint64_t now) {
    const uint64_t period = uint64_t(state.period);
    if (state.clock) {
        bool held = now >= waitStart && now - waitStart >= period / 3;
        // A flip as late as a refresh after the last one was paced, however
        // little of it the clock had to wait.
        bool spaced = state.lastFlip == 0 || (now >= state.lastFlip && now - state.lastFlip >= period * 9 / 10);
        if (held || spaced) {
            state.fastWaits = 0;
            state.lastFlip = now;
            state.deadline = now + period;
            return {true, false, now};
        }
        if (++state.fastWaits >= FastWaitLimit) state.clock = false;
    }
    if (now < state.deadline) {
        uint64_t until = state.deadline;
        state.deadline += period;
        state.lastFlip = until;
        return {false, true, until};
    }
    state.deadline = now + period;
    state.lastFlip = now;
    return {false, false, now};
}

}  // namespace pacing
