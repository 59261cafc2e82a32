// The wake-up floor: a process that does nothing but sleep to 60 Hz
// deadlines, as a paced program does between its frames. What it costs is
// the least a program woken 60 times a second can cost on this machine.
//   velkaro_wake_floor [seconds, default 5]
#include <time.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    for (long n = long(seconds * 60); n > 0; --n) {
        at.tv_nsec += 16666667;
        if (at.tv_nsec >= 1000000000) {
            at.tv_nsec -= 1000000000;
            ++at.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    return 0;
}
