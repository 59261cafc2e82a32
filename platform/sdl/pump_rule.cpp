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

}  // namespace pumprule
