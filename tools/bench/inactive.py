#!/usr/bin/env python3
"""An inactive program

The Linux program under openbox on an 800x600 Xvfb screen: its share of a
core over 5 s while it has the focus (drawing, paced), then over 5 s while
an `xmessage` window has it (drawing nothing: it sleeps from timer to timer,
every 64 ms, or until input), with the *wake-up floor* beside it over the
same seconds: a process that does nothing but sleep to 60 Hz deadlines
(`velkaro_wake_floor`). CPU is each process's own time on a CPU
(`/proc/<pid>/schedstat`); the X server's is not counted.
"""
import os

import benchlib

s = benchlib.Section(__doc__)
missing = [p for p in ('Xvfb', 'openbox', 'wmctrl', 'xmessage', 'xdotool') if not benchlib.which(p)]
if missing:
    s.note('Not run: needs %s.' % ', '.join(missing))
elif s.build_targets('velkaro', 'velkaro_wake_floor'):
    prefix = s.path('inactive')
    s.run([os.path.join(benchlib.HERE, 'on_xvfb.sh'), '800x600', prefix + '.xvfb.log',
           os.path.join(benchlib.HERE, 'inactive_run.sh'), s.binary('velkaro'), s.binary('velkaro_wake_floor'),
           prefix, '5'], log='inactive.run.log', timeout=120)
    figures = {}
    for line in (benchlib.read_text(prefix + '.cpu') or '').splitlines():
        key, _, value = line.partition(' ')
        if value.strip():
            figures[key] = float(value)
    if {'focused', 'inactive', 'floor', 'seconds'} <= figures.keys():
        share = lambda ns: '%.2f%%' % (100 * ns / (figures['seconds'] * 1e9))
        s.row('Focused, paced: share of a core', share(figures['focused']))
        s.row('Inactive (another window focused): share of a core', share(figures['inactive']))
        s.row('Wake-up floor, 60 Hz: share of a core', share(figures['floor']))
    else:
        s.note('No figures: %s.' % (benchlib.read_text(prefix + '.note') or 'see inactive.run.log').strip())
else:
    s.note('Not built: the Linux program needs SDL2.')

s.write()
