// The display modes the program can ask for: those of its key table. Every
// back end offers these and no others.
#pragma once

namespace modes {

struct Size {
    int width, height;
};

extern const Size Offered[7];
bool IsOffered(int width, int height);

// The screen's size where the system cannot tell it: the mode at start.
constexpr Size Fallback{800, 600};

// The shape a monitor of the time gave the mode: 320x200 and 640x400 filled
// a 4:3 tube, everything else keeps square pixels.
void DisplayAspect(int width, int height, int* num, int* den);

}  // namespace modes
