#include "modes.h"

namespace modes {

const Size Offered[7] = {{320, 200}, {320, 240}, {400, 300}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};

bool IsOffered(int width, int height) {
    for (const Size& mode : Offered)
        if (mode.width == width && mode.height == height) return true;
    return false;
}

void DisplayAspect(int width, int height, int* num, int* den) {
    if ((width == 320 && height == 200) || (width == 640 && height == 400)) {
        *num = 4;
        *den = 3;
    } else {
        *num = width;
        *den = height;
    }
}

}  // namespace modes
