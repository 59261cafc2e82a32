#!/usr/bin/env python3
"""The screen saver (velkaro.scr /s, the program over our own layer with the
GDI back end) under Wine: paced in an 800x600 virtual desktop and on a bare
1920x1080 screen, unpaced against the .exe under Wine's GDI renderer in the
same desktop, and its CPU per frame at 1920x1080 against 800x600."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import benchlib  # noqa: E402

s = benchlib.Section(
    'The screen saver under Wine',
    'The screen saver `velkaro.scr /s` runs the program over our own Win32 and DirectDraw subset '
    'with the GDI back end: no display mode change, the picture scaled to the desktop, only '
    'what changed blitted. Each run is on a fresh Xvfb, style 1, its frame rate read from the '
    'program\'s own panel in six screenshots 1.5 s apart (on 1920x1080 the 4:3 picture is '
    'sampled back from the 1440x1080 middle first); CPU is the program process\'s own user and '
    'system time (Wine\'s server and the X server are not counted). *Paced* is the default '
    '(each flip waits for the display\'s refresh; each paced run is made three times and the run '
    'with the median share of a core stands); *unpaced* sets `VELKARO_VSYNC=0`. The '
    '`.exe` runs on Wine\'s DirectDraw with `HKCU\\Software\\Wine\\Direct3D` `renderer` = '
    '`gdi`, which needs the 800x600 virtual desktop for its 8-bit mode.')

SCR_DESKTOP = {'screen': '800x600', 'wine_desktop': '800x600', 'windows': [' - Wine desktop$', '^Velkaro$']}
SCR_1080 = {'screen': '1920x1080', 'wine_desktop': 'none', 'crop': '1440x1080+240+0'}
SCR_800 = {'screen': '800x600', 'wine_desktop': 'none'}
UNPACED = {'VELKARO_VSYNC': '0'}
RUNS = (
    ('scr-paced-desktop', 'velkaro.scr /s, paced, 800x600 virtual desktop', 'scr', {}, SCR_DESKTOP),
    ('scr-paced-1080', 'velkaro.scr /s, paced, no virtual desktop, 1920x1080 screen', 'scr', {}, SCR_1080),
    ('scr-unpaced-desktop', 'velkaro.scr /s, unpaced, 800x600 virtual desktop', 'scr', UNPACED, SCR_DESKTOP),
    ('exe-gdi-desktop', 'velkaro.exe, Wine\'s GDI renderer, 800x600 virtual desktop', 'exe', {},
     dict(SCR_DESKTOP, wine_renderer='gdi')),
    ('scr-unpaced-800', 'velkaro.scr /s, unpaced, no virtual desktop, 800x600 screen', 'scr', UNPACED, SCR_800),
    ('scr-unpaced-1080', 'velkaro.scr /s, unpaced, no virtual desktop, 1920x1080 screen', 'scr', UNPACED,
     SCR_1080),
)

PACED = ('scr-paced-desktop', 'scr-paced-1080')

linux = s.build_targets('velkaro-panel')
windows = s.windows_build() if linux else None
wine = s.wine_env() if windows else None
for tag, label, kind, env, place in RUNS:
    if not wine:
        s.record(tag, label, s.notes[-1].rstrip('.') if s.notes else 'the panel reader could not be built')
        continue
    s.log(label)
    program = os.path.join(windows, 'velkaro.' + kind)
    command = ['wine', 'start', '/wait', '/unix', program] + (['/s'] if kind == 'scr' else [])
    def run(t):
        return s.panel_run(t, command, cpu_name='velkaro.' + kind, env=dict(wine, **env), **place)
    s.record(tag, label, s.median_run(tag, run) if tag in PACED else run(tag))

for tag in PACED:
    s.paced_row('Paced share of a core: "%s"' % s.labels[tag], tag)
s.ratio_row('Unpaced frames/s against "%s"' % s.labels['exe-gdi-desktop'], ('scr-unpaced-desktop', 'fps'),
            ('exe-gdi-desktop', 'fps'), 5, at_least=True, digits=1)
s.ratio_row('CPU per frame at 1920x1080 against 800x600 (unpaced, no virtual desktop)',
            ('scr-unpaced-1080', 'us_per_frame'), ('scr-unpaced-800', 'us_per_frame'), 2, at_least=False)
s.spread_notes()

s.write()
