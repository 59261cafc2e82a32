// The screen saver's command line and where its windows go. No Windows headers here, so the unit tests run these on any build machine.
#pragma once
#include <cstdint>
#include <vector>

namespace scroptions {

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
    Rect main;                       // the program's window
    std::vector<Rect> blackOutputs;  // the monitors the picture is not on
};

// The program takes the primary monitor (the first one when none says it
// is); every other monitor is a black output, except where a monitor only
// mirrors part of another's area. Without monitors, the fallback screen.
Layout LayoutWindows(const std::vector<Monitor>& monitors, Rect fallback);

}  // namespace scroptions
