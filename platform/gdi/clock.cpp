// The back end's clock: the performance counter, from the program's start.
#include "gdi_backend.h"

namespace gdibackend {

void StartClock() {
    if (Gdi.counterFrequency.QuadPart != 0) return;
    QueryPerformanceFrequency(&Gdi.counterFrequency);
    QueryPerformanceCounter(&Gdi.counterStart);
}

uint64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t ticks = uint64_t(now.QuadPart - Gdi.counterStart.QuadPart);
    uint64_t freq = uint64_t(Gdi.counterFrequency.QuadPart);
    return ticks / freq * 1000000 + ticks % freq * 1000000 / freq;
}

}  // namespace gdibackend

// --- backend.h ----------------------------------------------------------

using namespace gdibackend;

uint64_t bk_NowMicros() {
    StartClock();
    return Now();
}
