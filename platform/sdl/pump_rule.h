// When the SDL back end may leave SDL's event pump out. On X11 the pump
// reads the connection several times and walks SDL's own bookkeeping, which
// was a fifth of a paced frame's CPU; most frames it finds nothing. The
// check that replaces it reads the connection once. SDL keeps some work
// for later pumps (a focus change settles 200 ms after it arrives), so it
// pumps on for a while after anything came, and now and then regardless.
// The check itself may leave the read out when the paced sleep before it
// watched the connection and saw nothing arrive.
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

// Whether the check may trust the sleep before it. A read that finds the
// connection empty empties the libraries' queues too; from then on, while
// nobody reads the connection or writes to it (a write may read, and so
// may a request's reply), whatever arrives stays on the socket, where the
// sleep's watch sees it.
struct Watch {
    bool clear = false;         // the last read found nothing, and none read since
    unsigned long request = 0;  // the connection's next request number then
    bool quiet = false;         // the sleep since the last check saw nothing arrive
};

// The check read the connection: whether it found anything, and the next
// request number after it.
void Read(Watch& watch, bool found, unsigned long request);
// A paced sleep ended, having seen something arrive or not.
void Slept(Watch& watch, bool quiet);
// SDL's pump read the connection.
void Pumped(Watch& watch);
// Whether the check may answer "nothing" without reading, given the next
// request number now. It uses up the sleep: the next check needs another.
bool Trust(Watch& watch, unsigned long request);

}  // namespace pumprule
