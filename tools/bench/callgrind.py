#!/usr/bin/env python3
"""Instructions per frame under callgrind: 3000 frames less 1000 frames,
divided by 2000, so that start-up drops out (velkaro_frame_loop)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import benchlib  # noqa: E402

MODES = ('320x200', '800x600', '1024x768')
SHORT, LONG = 1000, 3000
s = benchlib.Section(
    'Instructions per frame',
    'One frame over the headless back end, counted by `valgrind --tool=callgrind`: %d frames less %d '
    'frames, divided by %d. Unlike times, these do not move with the load of the machine. A '
    'frame copies a few kilobytes whatever the mode; the panel\'s 32 cells and the formatting '
    'of four numbers are most of the difference between the rows.' % (LONG, SHORT, LONG - SHORT))


def instructions(mode, panel, frames):
    out = s.path('callgrind.%s.%d.%d' % (mode, panel, frames))
    s.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=' + out,
           s.binary('velkaro_frame_loop'), mode, str(panel), str(frames)],
          log=os.path.basename(out) + '.log', timeout=300)
    for line in benchlib.read_text(out).splitlines():
        if line.startswith('summary:'):
            return int(line.split()[1])
    return None


if not benchlib.which('valgrind'):
    s.note('Unavailable: valgrind is not installed.')
elif s.build_targets('velkaro_frame_loop'):
    for panel in (0, 1):
        for mode in MODES:
            s.log('%s, panel %s' % (mode, 'shown' if panel else 'hidden'))
            short, long = instructions(mode, panel, SHORT), instructions(mode, panel, LONG)
            value = ('{:,}'.format((long - short) // (LONG - SHORT)) if short and long
                     else 'unavailable (see %s)' % s.raw)
            s.row('%s %s' % (mode, 'with panel' if panel else 'no panel'), value)

s.write()
