#!/usr/bin/env python3
"""A compositor's screenshot held against the program's own frames, screen
pixel by screen pixel (a stale row or column one pixel wide shows, which a
read-back of one pixel per picture pixel can miss). Shots are binary PPM or
PNG; the picture lies where screen_oracle.picture_rect puts it.

  frame_check.py panel SHOT MODE_W MODE_H
      the counter panel of the picture of MODE_W x MODE_H that the screen
      shows: prints "RATE TOTAL WIDTH HEIGHT"; exits 1 when it cannot be read
  frame_check.py frame SHOT FRAME.png...
      the screen shows a frame of one total (velkaro-capture's, their size
      is the mode): each screen pixel of the picture's rectangle is the
      pixel under its centre of one of the frames, black around it. The
      cards' pictures turn with the clock, not with the frames: frames
      captured at different rates give where and what they may show. The
      frame rate's digits may differ.
  frame_check.py black SHOT
      every pixel black, or nearly (no channel above 8)

Prints what it found; exits 1 when a check fails.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from screen_oracle import BLACK, Image, panel_rows, picture_rect, read_panel  # noqa: E402

NONZERO = re.compile(rb"[^\x00]+")


def shown(extent, size, s):
    """The picture pixel under the centre of screen offset s."""
    return (2 * s + 1) * size // (2 * extent)


def differing_pixels(a, b):
    """Pixel indices at which two rows of RGB bytes differ."""
    x = (int.from_bytes(a, "big") ^ int.from_bytes(b, "big")).to_bytes(len(a), "big")
    found = set()
    for m in NONZERO.finditer(x):
        found.update(range(m.start() // 3, (m.end() - 1) // 3 + 1))
    return sorted(found)


def frame_differences(shot, frames):
    """Screen pixels that show what none of the frames (one size, the mode)
    shows there, as (x, y)."""
    w, h = frames[0].width, frames[0].height
    rx, ry, rw, rh = picture_rect(w, h, shot.width, shot.height)
    rate_x, rate_y = panel_rows(w, h)[0][:2]
    cols = [shown(rw, w, s) for s in range(rw)]
    black_left, black_right = bytes(BLACK) * rx, bytes(BLACK) * (shot.width - rx - rw)
    bad, rows = [], {}
    for y in range(shot.height):
        got = bytes(shot.row(y))
        if not ry <= y < ry + rh:
            bad += [(x, y) for x in differing_pixels(got, black_left + bytes(BLACK) * rw + black_right)]
            continue
        py = shown(rh, h, y - ry)
        if py not in rows:
            # The frames' row as the screen shows it, and what each picture
            # pixel may be where they disagree (any value under the frame rate).
            pictures = [bytes(f.row(py)) for f in frames]
            first = pictures[0]
            screen = b"".join(first[3 * c:3 * c + 3] for c in cols)
            either = {c: None for c in range(rate_x, w)} if rate_y <= py < rate_y + 12 else {}
            for other in pictures[1:]:
                if other != first:
                    for c in differing_pixels(first, other):
                        if either.get(c, 0) is not None:
                            either.setdefault(c, set()).update((first[3 * c:3 * c + 3], other[3 * c:3 * c + 3]))
            rows[py] = (black_left + screen + black_right, either)
        want, either = rows[py]
        if got == want:
            continue
        for x in differing_pixels(got, want):
            c = cols[x - rx] if 0 <= x - rx < rw else -1
            if c in either and (either[c] is None or got[3 * x:3 * x + 3] in either[c]):
                continue
            bad.append((x, y))
    return bad


def uneven_blocks(shot, w, h):
    """Screen pixels that differ from the others showing the same picture
    pixel (of w x h, placed as picture_rect says), as (x, y): a picture
    pixel shows as one colour however many screen pixels it covers."""
    rx, ry, rw, rh = picture_rect(w, h, shot.width, shot.height)
    # Each screen offset's first neighbour showing the same picture pixel.
    firsts = [0] * rw
    for s in range(1, rw):
        firsts[s] = firsts[s - 1] if shown(rw, w, s) == shown(rw, w, s - 1) else s
    bad, first_row, last_py = [], None, None
    for y in range(ry, ry + rh):
        row = bytes(shot.row(y))[3 * rx:3 * (rx + rw)]
        even = b"".join(row[3 * f:3 * f + 3] for f in firsts)
        bad += [(rx + i, y) for i in differing_pixels(row, even)]
        py = shown(rh, h, y - ry)
        if py != last_py:
            first_row, last_py = row, py
        elif row != first_row:
            bad += [(rx + i, y) for i in differing_pixels(row, first_row)]
    return bad


def describe(points):
    """Where differing pixels lie: their extent and the busiest rows and columns."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    by_col, by_row = {}, {}
    for x, y in points:
        by_col[x] = by_col.get(x, 0) + 1
        by_row[y] = by_row.get(y, 0) + 1
    top = lambda d: sorted(d.items(), key=lambda kv: -kv[1])[:4]  # noqa: E731
    return "within x %d-%d, y %d-%d; columns %s; rows %s" % (min(xs), max(xs), min(ys), max(ys),
                                                             top(by_col), top(by_row))


def main(argv):
    what, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    if what == "panel" and len(args) == 3:
        shot, w, h = Image.read(args[0]), int(args[1]), int(args[2])
        found = read_panel(shot.sampled(picture_rect(w, h, shot.width, shot.height), w, h), w, h)
        print("%d %d %d %d" % found if found else "no panel to read")
        return 0 if found else 1
    if what == "frame" and len(args) >= 2:
        shot, frames = Image.read(args[0]), [Image.read(a) for a in args[1:]]
        frame = frames[0]
        bad = sorted(set(frame_differences(shot, frames)) | set(uneven_blocks(shot, frame.width, frame.height)))
        if bad:
            print("%d screen pixels differ from the frame, %s" % (len(bad), describe(bad)))
            return 1
        print("every pixel of the %dx%d screen as the %dx%d frame shows it" % (shot.width, shot.height,
                                                                               frame.width, frame.height))
        return 0
    if what == "black" and len(args) == 1:
        shot = Image.read(args[0])
        lit = sum(1 for i in range(0, len(shot.pixels), 3) if max(shot.pixels[i:i + 3]) > 8)
        print("%d of %d pixels lit" % (lit, shot.width * shot.height))
        return 1 if lit else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
