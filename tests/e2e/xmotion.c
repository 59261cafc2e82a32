/* Pointer motion at the rates hands make, for the end-to-end tests under X:
 *   xmotion <count> <interval in microseconds> <dx> <dy>
 * moves the pointer <count> times by (dx, dy) screen pixels from where it
 * stands, one move every <interval>, through XTEST as a device would. A
 * late wake-up never catches up by sending moves together: that would be a
 * faster hand than asked for, and a slow one would end the program. One
 * process per stream, as a process per step cannot keep 1 kHz. Exits 1
 * without a display or the XTEST extension. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: xmotion <count> <interval us> <dx> <dy>\n");
        return 2;
    }
    long count = atol(argv[1]), interval = atol(argv[2]);
    int dx = atoi(argv[3]), dy = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "xmotion: no X display with XTEST\n");
        return 1;
    }
    Window root = DefaultRootWindow(display), child;
    int x, y, wx, wy;
    unsigned mask;
    XQueryPointer(display, root, &root, &child, &x, &y, &wx, &wy, &mask);
    struct timespec due, now;
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (long i = 0; i < count; ++i) {
        if (i > 0) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec > due.tv_sec || (now.tv_sec == due.tv_sec && now.tv_nsec > due.tv_nsec)) due = now;
            due.tv_nsec += interval * 1000;
            due.tv_sec += due.tv_nsec / 1000000000;
            due.tv_nsec %= 1000000000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
        }
        x += dx;
        y += dy;
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
