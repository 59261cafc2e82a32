// The black windows on the outputs the picture is not on end the program
// as its own window does. The pointer rule at one desktop pixel a pixel,
// with one track across all of them, so that moving from one onto another
// is a step too; and, as for the program's window, the motion between two
// reads of the queue counts as one move, so a hand ends it at any rate
// while a slow nudge never does.
#pragma once
#include <cstdint>

#include "pointer.h"

namespace blackoutputs {

struct Watch {
    pointer::Track track;
    bool read = false;  // a position was taken at a read
    int readX = 0, readY = 0;
};

// A motion event at (x, y), desktop pixels; `desktop` is every output together.
void Motion(Watch& watch, const scaler::Rect& desktop, double x, double y, uint64_t now);

// A read of the queue: whether the pointer moved two pixels or more on an
// axis since the last read. The first position only records.
bool Read(Watch& watch);

}  // namespace blackoutputs
