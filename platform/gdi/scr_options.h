// The screen saver's command line, where its windows go, and which mouse
// messages are stale after a warp. No Windows headers here, so the unit tests run these on any build machine.
#pragma once
#include <cstdint>
#include <vector>

namespace scr {

struct Arguments {
    wchar_t option;   // lower case; 0 when there is none, '?' when unreadable
    uint64_t window;  // 0 when none is given or it is not a handle
};

// "/x", "-x", "/x:<n>", "/x <n>", in any case. <n> is a decimal handle:
// digits only, up to the end or a space, and it must fit `handleMax`.
// Anything else gives no window.
Arguments ParseArguments(const wchar_t* text, uint64_t handleMax);

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    Rect area;
    bool primary;
};

struct Layout {
    Rect main;                 // the program's window
    std::vector<Rect> blanks;  // a black window on each other monitor
};

// The program covers the primary monitor (the first one when none says it
// is); every other monitor gets a blank, except where a monitor only
// mirrors part of another's area. Without monitors, the fallback screen.
Layout LayoutWindows(const std::vector<Monitor>& monitors, Rect fallback);

// A mouse message at (x, y) while our own cursor warp to (warpX, warpY) has
// not been seen land: it was queued before the warp, and so carries the old
// mapping, if the cursor is at this moment still where the warp put it
// (cursorX, cursorY), however late the message comes. Such a message must
// not count as a move.
bool StaleWarpMotion(int x, int y, int warpX, int warpY, int cursorX, int cursorY);

}  // namespace scr
