#!/usr/bin/env python3
"""Maps a plain X window with no children, as a screen saver daemon's
preview is, prints its id in hex and keeps it until killed. SIGUSR1
destroys the window while the connection stays, as a settings dialog does
with its preview; SIGUSR2 resizes it to NEW_WIDTH x NEW_HEIGHT, as a dialog
being resized does.

  host_window.py X Y WIDTH HEIGHT [NEW_WIDTH NEW_HEIGHT]
"""
import ctypes
import ctypes.util
import signal
import sys

X = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XCreateSimpleWindow.restype = ctypes.c_ulong
X.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
X.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
SIGNALS = {signal.SIGTERM, signal.SIGINT, signal.SIGUSR1, signal.SIGUSR2}


def main(argv):
    if len(argv) not in (5, 7):
        raise SystemExit(__doc__)
    x, y, width, height = (int(v) for v in argv[1:5])
    new_size = [int(v) for v in argv[5:7]] or [width, height]
    display = X.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the display")
    # Grey, so that a picture drawn here is told apart from an empty window.
    window = X.XCreateSimpleWindow(display, X.XDefaultRootWindow(display), x, y, width, height, 0, 0, 0x808080)
    X.XMapWindow(display, window)
    X.XSync(display, 0)
    print("0x%x" % window, flush=True)
    while True:
        caught = signal.sigwait(SIGNALS)
        if caught == signal.SIGUSR1:
            X.XDestroyWindow(display, window)
        elif caught == signal.SIGUSR2:
            X.XResizeWindow(display, window, *new_size)
        else:
            break
        X.XSync(display, 0)


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, SIGNALS)
    main(sys.argv)
