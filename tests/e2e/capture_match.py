#!/usr/bin/env python3
"""A screenshot taken after the cards moved, held against velkaro-capture's
frame of the same total.

  capture_match.py SHOT FRAME STYLE W H [CROP]

SHOT shows a picture of W x H in style STYLE (in CROP, WxH+X+Y, when the
screen is larger; read back as screen_oracle's `sample` does); FRAME is the
capture tool's picture after the flip whose total the shot's panel shows.
Where the cards are in FRAME they may wear another turn of their animation
(it runs on a timer, not on the frame count), so a box around each is left
out; everywhere else, the frame rate and total apart, the two must agree
exactly: a trail left behind a card, a stale row or column, a card where the
capture has none all fail. Each card box must hold some of the shot's card
pixels. Prints what it found; exits 1 when they differ.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_oracle import Image, background, geometry, panel_rows  # noqa: E402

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


def compare(shot, frame, style, w, h):
    """(ok, text)."""
    if (shot.width, shot.height) != (w, h) or (frame.width, frame.height) != (w, h):
        return False, "pictures are %dx%d and %dx%d, not %dx%d" % (shot.width, shot.height, frame.width,
                                                                   frame.height, w, h)
    counters = panel_rows(w, h)[0] if style != 0 else (0, 0, 0, 0)
    cards = boxes(card_cells(frame, background(style, w, h), counters))
    behind = background(style, w, h)

    def masked(x, y):
        cx, cy = x // CELL, y // CELL
        return any(b[0] <= cx <= b[2] and b[1] <= cy <= b[3] for b in cards)

    cx, cy, cw, ch = counters
    bad, first = 0, None
    showing = [0] * len(cards)
    for y in range(h):
        a, b = shot.row(y), frame.row(y)
        if a == b and a == behind.row(y):
            continue
        for x in range(w):
            pa = a[3 * x:3 * x + 3]
            if cx <= x < cx + cw and cy <= y < cy + ch:
                continue
            if masked(x, y):
                if pa != behind.row(y)[3 * x:3 * x + 3]:
                    for i, box in enumerate(cards):
                        if box[0] <= x // CELL <= box[2] and box[1] <= y // CELL <= box[3]:
                            showing[i] += 1
                continue
            if pa != b[3 * x:3 * x + 3]:
                bad += 1
                first = first or (x, y)
    empty = [i for i, n in enumerate(showing) if n == 0]
    if bad:
        return False, "%d pixels differ from the capture's frame outside the cards, first at %s" % (bad, first)
    if not cards or empty:
        return False, "no card where the capture has one (card boxes %s, empty: %s)" % (cards, empty)
    return True, "same picture as the capture's frame outside %d card boxes" % len(cards)


def main(argv):
    if len(argv) not in (6, 7):
        print(__doc__, file=sys.stderr)
        return 2
    style, w, h = int(argv[3]), int(argv[4]), int(argv[5])
    shot = Image.read(argv[1])
    if len(argv) == 7:
        shot = shot.sampled(geometry(argv[6]), w, h)
    ok, text = compare(shot, Image.read(argv[2]), style, w, h)
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
