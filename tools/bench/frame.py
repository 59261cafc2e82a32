#!/usr/bin/env python3
"""Headless frame timings: one frame at three modes with and without the
panel, a display bring-up and a mode switch (velkaro_bench_frame)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import benchlib  # noqa: E402

s = benchlib.Section(
    'One frame over the headless back end',
    '`RenderFrame` and its flip, the program\'s own code over our software DirectDraw, with the '
    'back end keeping no copy of the screen; medians of three runs of Google Benchmark. A '
    'bring-up and a mode switch are dominated by clearing and painting the three screen-sized '
    'surfaces.')
WHAT = {'BringUp': 'Display bring-up at 800x600 (release everything, then `InitDirectDraw`)',
        'ModeSwitch': 'Mode switch, 640x480 and 800x600 in turn (`SwitchDisplayMode`)'}

if s.build_targets('velkaro_bench_frame'):
    s.log('frame timings')
    s.run([s.binary('velkaro_bench_frame'), '--benchmark_min_time=0.5', '--benchmark_repetitions=3',
           '--benchmark_report_aggregates_only=true', '--benchmark_out=' + s.path('frame.json'),
           '--benchmark_out_format=json'], log='frame.txt', timeout=300)
data = benchlib.load_json(s.path('frame.json'))
if data:
    for b in data['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        if b['run_name'].startswith('Frame/'):
            s.row('One frame, %s' % b.get('label', b['run_name']), '%.2f µs' % benchlib.microseconds(b))
        elif b['run_name'] in WHAT:
            s.row(WHAT[b['run_name']], '%.0f µs' % benchlib.microseconds(b))
else:
    s.missing('frame.txt')

s.write()
