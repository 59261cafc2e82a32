#!/usr/bin/env python3
"""The screen saver under Wine

`velkaro.scr /s` runs the unchanged program over our own Win32 and DirectDraw
subset with its GDI back end: real windows covering the monitor at the
desktop's resolution, only the damaged rectangles scaled with nearest pixels
(4:3 with bars), no display mode change. Each run on a fresh Xvfb, measured as
the whole program above (style 1, six panel readings 1.5 s apart, the Windows
process's own CPU time). *Paced* is the default (a flip waits for the
display's refresh); *unpaced* sets `VELKARO_VSYNC=0`. The .exe it is compared
with is the one of the section above, in the same 800x600 virtual desktop
under Wine's GDI renderer (measured here when that section has not run).
"""
import os

import benchlib

s = benchlib.Section(__doc__)
UNPACED = {'VELKARO_VSYNC': '0'}
DESKTOP = {'windows': [' - Wine desktop$', '^Velkaro$'], 'wine_desktop': '800x600'}
# The 800x600 picture keeps its shape on 1920x1080: 1440x1080 in the middle.
BARE = {'screen': '1920x1080', 'crop': '1440x1080+240+0', 'wine_desktop': 'none'}
RUNS = (('scr-paced-800', '.scr /s, paced, 800x600 desktop', {}, DESKTOP),
        ('scr-unpaced-800', '.scr /s, unpaced, 800x600 desktop', UNPACED, DESKTOP),
        ('scr-paced-1080', '.scr /s, paced, bare 1920x1080 screen', {}, BARE),
        ('scr-unpaced-1080', '.scr /s, unpaced, bare 1920x1080 screen', UNPACED, BARE))
EXE_GDI = ('screen', 'wine-gdi', '.exe, GDI renderer, 800x600 desktop')

results = {}
linux = s.build_targets('velkaro-panel')
windows = s.windows_build() if linux else None
wine = s.wine_env() if windows else None
scr = os.path.join(windows, 'velkaro.scr') if windows else None
if wine and not os.path.exists(scr):
    s.note('This Windows build makes no velkaro.scr.')
    wine = None


def measure(tag, label, command, env, place):
    if not wine:
        s.row(label, 'unavailable: %s' % (s.notes[-1].rstrip('.') if s.notes else 'no Linux build'))
        return
    s.log(label)
    outcome = s.panel_run(tag, command, env=dict(wine, **env), **dict({'wine_renderer': 'default'}, **place))
    if isinstance(outcome, dict):
        results[tag] = outcome
        s.row(label, benchlib.describe_run(outcome))
        for text in (outcome.get('note'), benchlib.spread_note(label, outcome)):
            if text:
                s.note(text)
    else:
        s.row(label, 'unavailable: %s' % outcome)


for tag, label, env, place in RUNS:
    measure(tag, label, ['wine', 'start', '/wait', '/unix', scr, '/s'], env, dict(place, cpu_name='velkaro.scr'))

section, tag, label = EXE_GDI
exe = benchlib.panel_figures(os.path.join(s.work, section, tag))
if exe is None:
    measure(tag, label, ['wine', 'start', '/wait', '/unix', os.path.join(windows or '', 'velkaro.exe')],
            {}, dict(DESKTOP, wine_renderer='gdi', cpu_name='velkaro.exe'))
    exe = results.get(tag)


def get(tag, key):
    return results.get(tag, {}).get(key)


for tag, label, env, place in RUNS:
    cpu = get(tag, 'cpu')
    if not env and cpu is not None:
        s.row('%s: share of a core' % label, '%.1f%%' % cpu, 'at most 2%', cpu <= 2)
unpaced = get('scr-unpaced-800', 'fps')
if unpaced and exe and exe.get('fps'):
    s.row('Unpaced frames/s in the 800x600 desktop against the .exe\'s (GDI renderer)',
          '%.1f times' % (unpaced / exe['fps']), 'at least 5 times', unpaced / exe['fps'] >= 5)
small, large = get('scr-unpaced-800', 'us_per_frame'), get('scr-unpaced-1080', 'us_per_frame')
if small and large:
    s.row('Unpaced CPU per frame at 1920x1080 against 800x600', '%.2f times' % (large / small),
          'at most 2 times', large / small <= 2)

s.write()
