// The host's clock: the performance counter, from the program's start.
#include "host.h"

namespace gdihost {

namespace {
LARGE_INTEGER CounterStart, CounterFrequency;
}  // namespace

void StartClock() {
    // A nonzero frequency marks the clock as started, so only the first call sets the zero point.
    if (CounterFrequency.QuadPart != 0) return;
    QueryPerformanceFrequency(&CounterFrequency);
    QueryPerformanceCounter(&CounterStart);
}

uint64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t ticks = uint64_t(now.QuadPart - CounterStart.QuadPart);
    uint64_t freq = uint64_t(CounterFrequency.QuadPart);
    // Whole seconds and the remainder are scaled apart, so ticks never multiply by a million at
    // once. With frequency 10,000,000 and 25,000,000 ticks: 2×1,000,000 +
    // 5,000,000×1,000,000/10,000,000 = 2,500,000.
    return ticks / freq * 1000000 + ticks % freq * 1000000 / freq;
}


}  // namespace gdihost

// --- backend.h ----------------------------------------------------------

using namespace gdihost;

// The first call starts the clock, so readings count from it.
uint64_t bk_NowMicros() {
    StartClock();
    return Now();
}
