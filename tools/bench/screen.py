#!/usr/bin/env python3
r"""The whole program on one screen

One run after the other on Xvfb, each on a fresh server, style 1 so that the
panel shows. Frame rates are read from the program's own panel in six
screenshots 1.5 s apart, pixel for pixel; CPU is the program process's own
user and system time over the same interval (the X server's is not counted),
and its resident memory at the end. *Paced* is the default (a flip waits for
the refresh period; the automatic presenter's paced run is made three times
and the run with the median share of a core stands); *unpaced* sets
`VELKARO_VSYNC=0`. Each flip hands the SDL back end only what changed;
the automatic choice of presenter takes *surface* where OpenGL would be a
software rasteriser (as under Xvfb) and *texture* on a GPU. Wine runs the
Windows build (`tools/build-windows.sh`) in an 800x600 virtual desktop with
its default DirectDraw renderer (OpenGL) and with
`HKCU\Software\Wine\Direct3D` `renderer` = `gdi`.
"""
import os

import benchlib

s = benchlib.Section(__doc__)
UNPACED = {'VELKARO_VSYNC': '0'}
TEXTURE = {'VELKARO_PRESENTER': 'texture'}
LINUX = (
    ('linux-paced', 'Linux, paced, automatic presenter, 800x600', {}, {}),
    ('linux-unpaced', 'Linux, unpaced, automatic presenter, 800x600', UNPACED, {}),
    ('linux-paced-texture', 'Linux, paced, texture presenter, 800x600', TEXTURE, {}),
    ('linux-unpaced-texture', 'Linux, unpaced, texture presenter, 800x600', dict(UNPACED, **TEXTURE), {}),
    # 1024x768 keeps its shape: 1440x1080 in the middle of the screen.
    ('linux-unpaced-1024', 'Linux, unpaced, automatic presenter, 1024x768 on a 1920x1080 screen', UNPACED,
     {'screen': '1920x1080', 'picture': '1024x768', 'crop': '1440x1080+240+0', 'keys': 'b 7'}),
)
WINE = (('wine-default', 'Windows build (.exe) under Wine, default renderer, 800x600 desktop', 'default'),
        ('wine-gdi', 'Windows build (.exe) under Wine, GDI renderer, 800x600 desktop', 'gdi'))

linux = s.build_targets('velkaro', 'velkaro-panel')
for tag, label, env, place in LINUX:
    if not linux:
        s.record(tag, label, 'the Linux build with SDL could not be built')
        continue
    s.log(label)
    def run(t):
        return s.panel_run(t, [s.binary('velkaro')], env=env, **place)
    s.record(tag, label, s.median_run(tag, run) if tag == 'linux-paced' else run(tag))

windows = s.windows_build() if linux else None
wine = s.wine_env() if windows else None
for tag, label, renderer in WINE:
    if not wine:
        s.record(tag, label, s.notes[-1].rstrip('.') if s.notes else 'no Windows build')
        continue
    s.log(label)
    s.record(tag, label, s.panel_run(tag, ['wine', 'start', '/wait', '/unix', os.path.join(windows, 'velkaro.exe')],
                                     windows=[' - Wine desktop$', '^Velkaro$'], cpu_name='velkaro.exe',
                                     wine_renderer=renderer, wine_desktop='800x600', env=wine))

s.paced_row('Paced, share of a core', 'linux-paced')
rss = s.result('linux-paced', 'VmRSS')
if rss is not None:
    s.row('Paced, resident memory', '%.1f MB' % (rss / 1024), 'at most 40 MB', rss / 1024 <= 40)
for tag, aim in (('wine-gdi', 5), ('wine-default', 20)):
    s.ratio_row('Unpaced frames/s against "%s"' % s.labels[tag], ('linux-unpaced', 'fps'), (tag, 'fps'),
                aim, at_least=True, digits=1)
s.ratio_row('CPU per frame at 1024x768 on 1920x1080 against 800x600', ('linux-unpaced-1024', 'us_per_frame'),
            ('linux-unpaced', 'us_per_frame'), 2, at_least=False)
s.spread_notes()

s.write()
