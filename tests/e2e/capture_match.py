#!/usr/bin/env python3
"""A screenshot taken after the cards moved, held against velkaro-capture's
frame of the same total.

  capture_match.py SHOT FRAME STYLE [GEOMETRY]
  capture_match.py --among PATTERN:COUNT SHOT STYLE GEOMETRY

FRAME is the capture tool's picture after the flip whose total the shot's
panel shows, in style STYLE; SHOT is the screen, which shows it scaled into
GEOMETRY (WxH+X+Y; the whole shot when not given) with black bars around.
Every screen pixel is compared with the picture pixel under its centre, so
a stale row or column of the screen shows even where a picture pixel spans
several. Where the cards are in FRAME they may wear another turn of their
animation (it runs on a timer, not on the frame count), so a box around
each is left out; everywhere else, the frame rate and total apart, the two
must agree exactly: a trail left behind a card, a card where the capture has
none, a bar that is not black all fail. Each card box must hold some of the
shot's card pixels. Prints what it found; exits 1 when they differ.

With --among, where no panel tells the total (style 0, or a window that
takes no keys), the frame is the one of the first COUNT (PATTERN, with %d
the frame number) whose captions lie where the shot's do.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_oracle import YELLOW, Image, background, geometry, panel_rows  # noqa: E402

CELL = 8
# A card's turn can be narrower than its slot by up to its whole width (64)
# and its caption wider; vertically only the caption's line moves.
PAD_X, PAD_Y = 4, 2  # cells


def card_cells(frame, behind, skip):
    """8x8 cells holding a pixel of a card (differing from the plain
    background), outside the rectangle skip."""
    sx, sy, sw, sh = skip
    cells = set()
    for y in range(frame.height):
        a, b = frame.row(y), behind.row(y)
        if a == b:
            continue
        for x in range(frame.width):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3] and not (sx <= x < sx + sw and sy <= y < sy + sh):
                cells.add((x // CELL, y // CELL))
    return cells


def boxes(cells):
    """Groups of touching cells, each as a box of cells (x0, y0, x1, y1)
    grown by the padding."""
    seen, out = set(), []
    for start in cells:
        if start in seen:
            continue
        seen.add(start)
        stack, box = [start], [start[0], start[1], start[0], start[1]]
        while stack:
            cx, cy = stack.pop()
            box = [min(box[0], cx), min(box[1], cy), max(box[2], cx), max(box[3], cy)]
            for n in ((cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if n in cells and n not in seen:
                    seen.add(n)
                    stack.append(n)
        out.append((box[0] - PAD_X, box[1] - PAD_Y, box[2] + PAD_X, box[3] + PAD_Y))
    return out


def expand(row, src_x):
    """A picture row as the screen shows it: screen pixel i shows picture
    pixel src_x[i]."""
    return b"".join(row[3 * p:3 * p + 3] for p in src_x)


def compare(shot, frame, style, rect):
    """(ok, text): the shot holds frame scaled into rect (x, y, w, h) as
    the scaler does, black bars around it, cards excepted."""
    w, h = frame.width, frame.height
    x0, y0, rw, rh = rect
    if x0 < 0 or y0 < 0 or x0 + rw > shot.width or y0 + rh > shot.height:
        return False, "the picture's place %s is not on the %dx%d screen" % (rect, shot.width, shot.height)
    # Each screen pixel shows the picture pixel under its centre.
    src_x = [(2 * s + 1) * w // (2 * rw) for s in range(rw)]
    src_y = [(2 * s + 1) * h // (2 * rh) for s in range(rh)]
    counters = panel_rows(w, h)[0] if style != 0 else (0, 0, 0, 0)
    behind = background(style, w, h)
    cards = boxes(card_cells(frame, behind, counters))
    masked = {(cx, cy) for b in cards for cx in range(b[0], b[2] + 1) for cy in range(b[1], b[3] + 1)}
    box_rows = {cy for b in cards for cy in range(b[1], b[3] + 1)}
    cx0, cy0, cw, ch = counters
    black = bytes(3)
    bar_l, bar_r = black * x0, black * (shot.width - x0 - rw)
    bad, first = 0, None
    showing = [0] * len(cards)
    expanded = {}
    for sy in range(shot.height):
        row = shot.row(sy)
        if not y0 <= sy < y0 + rh:
            if row != black * shot.width:
                n = sum(row[i:i + 3] != black for i in range(0, len(row), 3))
                bad += n
                first = first or (row.index(next(b for b in row if b)) // 3, sy)
            continue
        py = src_y[sy - y0]
        if py not in expanded:
            expanded[py] = (bar_l + expand(frame.row(py), src_x) + bar_r, expand(behind.row(py), src_x))
        want, plain = expanded[py]
        if row == want and py // CELL not in box_rows:
            continue
        for sx in range(shot.width):
            got = row[3 * sx:3 * sx + 3]
            inside = x0 <= sx < x0 + rw
            px = src_x[sx - x0] if inside else -1
            if inside and cx0 <= px < cx0 + cw and cy0 <= py < cy0 + ch:
                continue
            if inside and (px // CELL, py // CELL) in masked:
                if got != plain[3 * (sx - x0):3 * (sx - x0) + 3]:
                    for i, b in enumerate(cards):
                        if b[0] <= px // CELL <= b[2] and b[1] <= py // CELL <= b[3]:
                            showing[i] += 1
                continue
            if got != want[3 * sx:3 * sx + 3]:
                bad += 1
                first = first or (sx, sy)
    empty = [i for i, n in enumerate(showing) if n == 0]
    if bad:
        return False, "%d screen pixels differ from the capture's frame outside the cards, first at %s" % (bad, first)
    if not cards or empty:
        return False, "no card where the capture has one (card boxes %s, empty: %s)" % (cards, empty)
    return True, "same picture as the capture's frame outside %d card boxes" % len(cards)


def yellow(picture):
    """Where the captions' yellow is, as a set of (x, y)."""
    found, colour = set(), bytes(YELLOW)
    i = picture.pixels.find(colour)
    while i != -1:
        if i % 3 == 0:
            found.add((i // 3 % picture.width, i // 3 // picture.width))
        i = picture.pixels.find(colour, i + 1)
    return found


def caption_frame(shot, paths, rect):
    """The index of the frame (of the pictures in paths) whose captions lie
    where the shot's do, the shot read back through rect as the scaler
    places the picture. The captions do not turn with the cards, so they
    tell the frames apart."""
    x0, y0, rw, rh = rect
    first = Image.read(paths[0])
    w, h = first.width, first.height
    seen = {((2 * (x - x0) + 1) * w // (2 * rw), (2 * (y - y0) + 1) * h // (2 * rh))
            for x, y in yellow(shot) if x0 <= x < x0 + rw and y0 <= y < y0 + rh}
    scores = []
    for path in paths:
        found = yellow(Image.read(path))
        scores.append(len(seen & found) - len(seen - found))
    return max(range(len(paths)), key=scores.__getitem__)


def main(argv):
    among = len(argv) == 6 and argv[1] == "--among"
    if len(argv) not in (4, 5) and not among:
        print(__doc__, file=sys.stderr)
        return 2
    if among:
        shot, style, rect = Image.read(argv[3]), int(argv[4]), geometry(argv[5])
        pattern, count = argv[2].rsplit(":", 1)
        paths = [pattern % i for i in range(1, int(count) + 1)]
        best = caption_frame(shot, paths, rect)
        frame = Image.read(paths[best])
        print("frame %d:" % (best + 1), end=" ")
    else:
        shot, frame, style = Image.read(argv[1]), Image.read(argv[2]), int(argv[3])
        rect = geometry(argv[4]) if len(argv) == 5 else (0, 0, shot.width, shot.height)
    ok, text = compare(shot, frame, style, rect)
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
