#!/usr/bin/env python3
"""The screen oracle against the program itself: frames of velkaro-capture
(the program over the headless back end) in every mode and on every plain
style must match the oracle's rules where they are exact (top row, side
columns, the panel's width and height) and differ from its background only
where the cards can be. The panel's frame rate and total, as velkaro-panel
reads them, must look as the oracle draws those numbers (frame 59: the
digits 5 and 9 that no mode's size has). A rule of the oracle drifting from
the program's picture fails here in seconds rather than in an end-to-end
run.

  screen_oracle_test.py <velkaro-capture> <velkaro-panel> <work folder>
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_oracle  # noqa: E402

MODES = {1: (320, 200), 2: (320, 240), 3: (400, 300), 4: (640, 400), 5: (640, 480), 6: (800, 600), 7: (1024, 768)}
# (mode key, background style): every mode on style 1, every plain style at
# 800x600, and the 4:3-stretched mode on a second style.
CASES = [(mode, 1) for mode in MODES] + [(6, style) for style in (0, 2, 3, 4, 5, 6)] + [(1, 4)]


def counters_match(shot, panel, png, style, w, h):
    """(ok, text): the panel's first two rows show the numbers velkaro-panel
    reads there, drawn by the oracle's glyphs."""
    reading = subprocess.run([panel, png, str(w), str(h)], stdout=subprocess.PIPE, text=True).stdout.split()
    if len(reading) != 4:
        return False, "velkaro-panel read %r" % reading
    rate, total = int(reading[0]), int(reading[1])
    found = screen_oracle.read_panel(shot, w, h)
    if found != (rate, 59, w, h):
        return False, "the oracle reads the panel as %r, not (%d, 59, %d, %d)" % (found, rate, w, h)
    fill = screen_oracle.colour(screen_oracle.STYLE_FILL[style])
    wrong = [p for p, c in screen_oracle.panel_counters(w, h, fill, rate, total).items() if shot.at(*p) != c]
    if wrong:
        return False, "frame rate %d and total %d: %d pixels differ, first %s" % (rate, total, len(wrong), wrong[0])
    return True, "frame rate %d and total %d as drawn" % (rate, total)


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    capture, panel, work = argv[1], argv[2], argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failed = 0
    for mode, style in CASES:
        w, h = MODES[mode]
        png = os.path.join(work, "mode%d-style%d.png" % (mode, style))
        keys = sum((["--key", "f0:b"] for _ in range(style)), [])
        run = subprocess.run([capture, "--mode", str(mode), "--frames", "59", "--png", png] + keys,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print("FAIL: mode %d style %d: velkaro-capture: %s" % (mode, style, run.stdout.strip()))
            failed += 1
            continue
        shot = screen_oracle.Image.read(png)
        ok, text = screen_oracle.check_screen(shot, style, w, h)
        if ok and style != 0:
            ok, more = counters_match(shot, panel, png, style, w, h)
            text += "; " + more
        print("%s: %dx%d style %d: %s" % ("PASS" if ok else "FAIL", w, h, style, text))
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
