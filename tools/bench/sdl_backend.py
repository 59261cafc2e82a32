#!/usr/bin/env python3
"""The SDL back end alone

`velkaro_bench_sdl`: `bk_Present` and the flip's show of a synthetic picture
on an 800x600 Xvfb screen, unpaced, wall-clock time per frame (waiting for the
X server included where the presenter waits: the surface presenter on X11 only
sends, so the server's copy is not in its figures), once per presenter
(`VELKARO_PRESENTER`). A *whole
picture* changes every pixel; a *steady frame* hands over the damage of three
moved cards with captions and the panel's numbers, about 9,000 pixels.
*surface* scales with the CPU into the window's own framebuffer (X shared
memory); *texture* updates a streaming texture drawn by an SDL renderer.
"""
import os

import benchlib

s = benchlib.Section(__doc__)
PRESENTERS = ('surface', 'texture')
KINDS = (('Whole', 'whole picture'), ('Steady', 'steady frame'))

if s.build_targets('velkaro_bench_sdl'):
    for presenter in PRESENTERS:
        s.log('%s presenter' % presenter)
        out = s.path('sdl-%s.json' % presenter)
        s.run([os.path.join(benchlib.HERE, 'on_xvfb.sh'), '800x600', s.path('xvfb-%s.log' % presenter),
               s.binary('velkaro_bench_sdl'), '--benchmark_min_time=0.3', '--benchmark_out=' + out,
               '--benchmark_out_format=json'], log='sdl-%s.txt' % presenter,
              env={'VELKARO_PRESENTER': presenter}, timeout=300)
        data = benchlib.load_json(out)
        if not data:
            s.note('No figures for the %s presenter: see %s.' % (presenter, s.path('sdl-%s.txt' % presenter)))
            continue
        modes = {}
        for b in data['benchmarks']:
            kind = b['name'].split('/')[0]
            modes.setdefault(b.get('label', b['name']), {})[kind] = benchlib.microseconds(b)
        for mode, times in modes.items():
            s.row('%s, %s presenter' % (mode, presenter),
                  '; '.join('{} {:,.0f} µs'.format(what, times[kind]) for kind, what in KINDS if kind in times))
else:
    s.note('Not built: the SDL back end needs SDL2.')

s.write()
