#!/usr/bin/python3
"""The web page in headless Chromium

The unchanged program as WebAssembly (`tools/build-web.sh`, Debian's
emscripten) over the web back end, in Debian's headless Chromium on this
machine, served from 127.0.0.1. The button-to-first-frame time runs from the
click to the animation frame that shows the first picture (the module is
compiled while the start view is read; each start makes a new instance), the
median of seven starts. Busy time is Chromium's `TaskDuration` (the main
thread's tasks, drawing included) over three seconds of style 1 with the
panel at 800x600 on a 1000x600 screen, divided by the frames drawn.
"""
import os
import statistics

import benchlib

# Needs emscripten, chromium, chromium-driver and python3-selenium; a note
# says what was missing.
s = benchlib.Section(__doc__)
figures_file = s.path('figures.json')
# In the build folder, which outlives the section's raw output, so that a
# rerun compiles only what changed.
folder = os.path.join(s.build, 'web')

if s.run(['bash', os.path.join(benchlib.ROOT, 'tools', 'build-web.sh'), folder], log='build-web.log') != 0:
    s.note('The page did not build (see bench-work/web/build-web.log).')
elif not s.build_targets('velkaro-capture', 'velkaro-panel'):
    s.note('The capture tools did not build (see bench-work/web/build.log).')
else:
    code = s.run(['/usr/bin/python3', os.path.join(benchlib.ROOT, 'tests', 'e2e', 'web_e2e.py'), '--figures',
                  figures_file, folder, s.binary('velkaro-capture'), s.binary('velkaro-panel'), s.path('run')],
                 log='web_e2e.log')
    if code == 77:
        s.note('Chromium, its driver or Selenium is missing: nothing measured.')
    elif code != 0:
        s.note('Some checks of the run failed (see bench-work/web/web_e2e.log).')

f = benchlib.load_json(figures_file)
if f:
    kb = f['gzip_bytes'] / 1024
    s.row('The page\'s folder, every file gzip-compressed (-9)', '%.1f KB' % kb, '≤ 300 KB', kb <= 300)
    starts = f.get('startups')
    if starts:
        shown = statistics.median(starts['shown_ms'])
        s.row('Button to first frame shown (median of %d)' % len(starts['shown_ms']), '%.0f ms' % shown,
              '≤ 100 ms', shown <= 100)
        s.row('Button to first picture in the canvas (median)', '%.0f ms' % statistics.median(starts['canvas_ms']))
        s.note('Each start, ms to the frame shown: ' + ', '.join('%.0f' % t for t in starts['shown_ms']) + '.')
    if 'busy_ms_per_frame' in f:
        s.row('Main thread busy per frame (all tasks)', '%.2f ms' % f['busy_ms_per_frame'])
        s.row('Script per frame (the program and the page)', '%.3f ms' % f['script_ms_per_frame'])
        s.row('Frames a second (paced by the browser\'s refresh)', '%.1f' % f['frames_per_second'])
for row in s.rows:
    print('%s: %s %s' % (row['figure'], row['value'], row['target']))

s.write()
