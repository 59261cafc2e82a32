#include "blank_mouse.h"

namespace gdipointer {

bool BlankMotion(pointer::Track& track, const VirtualScreen& screen, int x, int y, uint64_t now) {
    pointer::Mapping whole{{0, 0, screen.w, screen.h}, screen.w, screen.h};
    return pointer::Motion(track, whole, x - screen.x, y - screen.y, now).jump;
}

}  // namespace gdipointer
