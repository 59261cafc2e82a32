#!/usr/bin/env python3
"""The SDL back end alone: bk_Present and the flip's show of a synthetic
picture at each mode on an 800x600 Xvfb screen, once per presenter
(velkaro_bench_sdl)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import benchlib  # noqa: E402

s = benchlib.Section(
    'The SDL back end alone',
    '`velkaro_bench_sdl`: `bk_Present` and the flip\'s show of a synthetic picture on an 800x600 '
    'Xvfb screen, unpaced, wall-clock time per frame (waiting for the X server included), '
    'once per presenter (`VELKARO_PRESENTER`). A *whole picture* changes every pixel; a '
    '*steady frame* hands over the damage of three moved cards with captions and the panel\'s '
    'numbers, about 9,000 pixels. *surface* scales with the CPU into the window\'s own '
    'framebuffer (X shared memory); *texture* updates a streaming texture drawn by an SDL '
    'renderer.')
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
                  '; '.join('%s %.0f µs' % (what, times[kind]) for kind, what in KINDS if kind in times))
else:
    s.note('Not built: the SDL back end needs SDL2.')

s.write()
