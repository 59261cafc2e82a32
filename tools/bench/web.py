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
import gzip
import os
import statistics
import sys
import time

import benchlib

sys.path.insert(0, os.path.join(benchlib.ROOT, 'tests', 'e2e'))


def folder_size(folder, figures):
    total = 0
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), 'rb').read()
        packed = len(gzip.compress(data, 9))
        print('  %-22s %8d bytes, %7d gzip-compressed' % (name, len(data), packed))
        total += packed
    figures['gzip_bytes'] = total


def startup_times(driver):
    """ms from the button to the first picture in the canvas, and to the
    animation frame that shows it."""
    return driver.execute_script('const r = velkaroTest.run;'
                                 'return [r.firstPut - r.clicked, r.firstFrame - r.clicked]')


def startups(web, driver, base, count, figures):
    """Button to first frame, started again and again on one page."""
    web.open_page(driver, base, '', 800, 600, 1)
    canvas_ms, shown_ms = [], []
    for _ in range(count):
        web.start(driver)
        if not web.wait_for(driver, lambda s: s['flips'] >= 2)['running']:
            return
        times = startup_times(driver)
        canvas_ms.append(times[0])
        shown_ms.append(times[1])
        web.press(driver, web.Keys.ESCAPE)
        web.wait_for(driver, lambda s: not s['running'] and s['startShown'])
    figures['startups'] = {'canvas_ms': canvas_ms, 'shown_ms': shown_ms}


def metrics(web, driver):
    m = {e['name']: e['value'] for e in driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']}
    m['flips'] = web.state(driver)['flips']
    m['time'] = time.time()
    return m


def busy_time(web, driver, base, figures):
    """Chromium's TaskDuration and ScriptDuration over three seconds of style
    1 with the panel at 800x600 on a 1000x600 screen, per frame drawn."""
    web.open_page(driver, base, '', 1000, 600, 1)
    driver.execute_cdp_cmd('Performance.enable', {'timeDomain': 'timeTicks'})
    web.start(driver)
    if not web.wait_for(driver, lambda s: s['flips'] >= 2)['running']:
        return
    web.press(driver, 'b')
    time.sleep(1)
    before = metrics(web, driver)
    time.sleep(3)
    after = metrics(web, driver)
    frames = max(after['flips'] - before['flips'], 1)
    figures.update(busy_ms_per_frame=(after['TaskDuration'] - before['TaskDuration']) * 1000 / frames,
                   script_ms_per_frame=(after['ScriptDuration'] - before['ScriptDuration']) * 1000 / frames,
                   frames_per_second=(after['flips'] - before['flips']) / (after['time'] - before['time']))
    web.press(driver, web.Keys.ESCAPE)
    web.wait_for(driver, lambda s: not s['running'])


def measure(folder, work):
    figures = {}
    folder_size(folder, figures)
    try:
        import page_driver as web
    except SystemExit:  # Selenium is missing
        return None
    if web.tools_missing():
        return None
    os.makedirs(work, exist_ok=True)
    with web.browser(folder, work) as (driver, base):
        startups(web, driver, base, 7, figures)
        busy_time(web, driver, base, figures)
    return figures


# Needs emscripten, chromium, chromium-driver and python3-selenium; a note
# says what was missing.
s = benchlib.Section(__doc__)
# In the build folder, which outlives the section's raw output, so that a
# rerun compiles only what changed.
folder = os.path.join(s.build, 'web')

f = None
if s.run(['bash', os.path.join(benchlib.ROOT, 'tools', 'build-web.sh'), folder], log='build-web.log') != 0:
    s.note('The page did not build (see bench-work/web/build-web.log).')
else:
    f = measure(folder, s.path('run'))
    if f is None:
        s.note('Chromium, its driver or Selenium is missing: nothing measured.')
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
