// The mouse over the black windows of the other monitors, in plain types so
// that it is tested without Windows: the common pointer rule at one screen
// pixel a pixel, over the whole virtual screen, so that a jump on either
// axis ends the screen saver wherever it happens.
#pragma once
#include "pointer.h"

namespace gdipointer {

struct VirtualScreen {
    int x, y, w, h;  // may start left of or above the primary monitor
};

// A mouse message at screen position (x, y) over a black window; true when
// it is a jump that ends the program.
bool BlankMotion(pointer::Track& track, const VirtualScreen& screen, int x, int y, uint64_t now);

}  // namespace gdipointer
