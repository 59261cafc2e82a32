/*
 * Decides when SDL's event pump may be skipped: PumpNow pumps whenever something is pending, and
 * otherwise only if it never pumped, was busy within BusyMicros, or IdleMicros passed. The Watch
 * calls let Trust skip the connection read.
 */
#include "pump_rule.h"

namespace pumprule {

bool PumpNow(State& state, uint64_t now, bool pending) {
    if (pending) {
        state.lastBusy = now;
    } else if (state.pumped && now - state.lastBusy >= BusyMicros && now - state.lastPump < IdleMicros) {
        return false;
    }
    state.pumped = true;
    state.lastPump = now;
    return true;
}

void Read(Watch& watch, bool found, unsigned long request) {
    watch.clear = !found;
    watch.request = request;
}

void Slept(Watch& watch, bool quiet) { watch.quiet = quiet; }

void Pumped(Watch& watch) { watch.clear = false; }

bool Trust(Watch& watch, unsigned long request) {
    // A changed request number means a request went out since the read, and its reply may have
    // been read.
    const bool trusted = watch.clear && watch.quiet && watch.request == request;
    watch.quiet = false;
    return trusted;
}

}  // namespace pumprule
