#!/usr/bin/python3
"""The active output of the KWin on the session bus, in device pixels, as a
binary PPM: KWin's screenshot interface (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
lets any client ask). Prints the width and height.

  kwin_shot.py OUT.ppm
"""
import os
import sys
import threading

import dbus


def main(out):
    kwin = dbus.SessionBus().get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2')
    read, write = os.pipe()
    chunks = []
    reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read, 1 << 20), b'')))
    reader.start()
    try:
        res = kwin.CaptureActiveScreen({'native-resolution': dbus.Boolean(True)}, dbus.types.UnixFd(write),
                                       dbus_interface='org.kde.KWin.ScreenShot2')
    finally:
        os.close(write)
    reader.join(10)
    os.close(read)
    data = b''.join(chunks)
    width, height, stride, fmt = (int(res[k]) for k in ('width', 'height', 'stride', 'format'))
    # QImage's 32-bit formats (RGB32, ARGB32, premultiplied) as bytes: B, G, R, A.
    if fmt not in (4, 5, 6) or len(data) < stride * height:
        sys.exit('unexpected picture: format %d, %d bytes for %dx%d' % (fmt, len(data), width, height))
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        line = rgb[y * width * 3:(y + 1) * width * 3]
        line[0::3], line[1::3], line[2::3] = row[2::4], row[1::4], row[0::4]
        rgb[y * width * 3:(y + 1) * width * 3] = line
    with open(out, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (width, height) + bytes(rgb))
    print(width, height)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
