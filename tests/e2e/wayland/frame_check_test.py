#!/usr/bin/env python3
"""frame_check.py's own rules, on screens made here from velkaro-capture's
frames at 125 % (800x600 on 1600x1000: picture pixels one or two screen
pixels wide): what a compositor shows right passes, a stale column or pixel
one screen pixel wide fails, and the cards' pictures may be any of those the
frames captured at other rates show.

  frame_check_test.py <velkaro-capture> <work folder>
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import frame_check  # noqa: E402
from screen_oracle import Image  # noqa: E402

SW, SH = 1600, 1000
RECT = (133, 0, 1333, 1000)  # 800x600 as large as fits, centred


def screen_of(frame):
    """The frame as a compositor shows it: each screen pixel the picture
    pixel under its centre, black bars."""
    x0, y0, w, h = RECT
    out = Image.filled(SW, SH, (0, 0, 0))
    cols = [(2 * x + 1) * frame.width // (2 * w) for x in range(w)]
    for y in range(h):
        row = frame.row((2 * y + 1) * frame.height // (2 * h))
        at = 3 * ((y0 + y) * SW + x0)
        out.pixels[at:at + 3 * w] = b"".join(bytes(row[3 * c:3 * c + 3]) for c in cols)
    return out


def spans(extent, size):
    """Picture pixel -> the screen offsets that show it."""
    found = {}
    for s in range(extent):
        found.setdefault((2 * s + 1) * size // (2 * extent), []).append(s)
    return found


def stale_column(screen, before, after, other, width):
    """A copy of screen with one screen column, the last of a picture column
    `width` screen pixels wide where `before` differs from `after` over
    several rows (and `other`, another clock's frame, agrees with `after`),
    showing `before` there: damage one pixel short on the right."""
    cols, rows = spans(RECT[2], 800), spans(RECT[3], 600)
    for px in range(800):
        changed = [py for py in range(600)
                   if before.at(px, py) != after.at(px, py) and other.at(px, py) == after.at(px, py)]
        if len(cols[px]) == width and len(changed) >= 4:
            out = Image(screen.width, screen.height, screen.pixels)
            x = RECT[0] + cols[px][-1]
            for py in changed:
                for y in rows[py]:
                    out.put(x, y, before.at(px, py))
            return out
    raise SystemExit("no column of width %d changes between the frames" % width)


def main(capture, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    frames = {}
    for name, fps, total in (("a", 60, 300), ("b", 37, 300), ("before", 60, 299)):
        png = os.path.join(work, name + ".png")
        subprocess.run([capture, "--frames", str(total), "--key", "f1:b", "--fps", str(fps), "--png", png],
                       check=True, stdout=subprocess.DEVNULL)
        frames[name] = Image.read(png)
    a, b, before = frames["a"], frames["b"], frames["before"]
    shown_a = screen_of(a)
    rate_changed = Image(SW, SH, shown_a.pixels)
    for y in range(RECT[1] + 920, RECT[1] + 940):  # picture rows 552-563: the frame rate's digits
        for x in range(RECT[0] + 1215, RECT[0] + 1333):
            rate_changed.put(x, y, (255, 255, 255))
    lit_bar = Image(SW, SH, shown_a.pixels)
    lit_bar.put(5, 500, (0, 0, 64))
    cases = [  # (what, screen, frames, passes)
        ("the frame as shown", shown_a, [a], True),
        ("another clock's frame, both given", screen_of(b), [a, b], True),
        ("another clock's frame alone", screen_of(b), [a], False),
        ("other frame-rate digits", rate_changed, [a], True),
        ("a stale column, second of a picture column", stale_column(shown_a, before, a, b, 2), [a, b], False),
        ("a stale column, a picture column of its own", stale_column(shown_a, before, a, b, 1), [a, b], False),
        ("a lit pixel in a bar", lit_bar, [a], False),
    ]
    failures = 0
    for what, screen, given, passes in cases:
        bad = sorted(set(frame_check.frame_differences(screen, given)) | set(frame_check.uneven_blocks(screen, 800, 600)))
        ok = (not bad) == passes
        failures += not ok
        print("%s %s: %s" % ("PASS" if ok else "FAIL", what,
                             "%d pixels differ" % len(bad) if bad else "every pixel as a frame shows it"))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
