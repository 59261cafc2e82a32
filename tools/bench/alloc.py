#!/usr/bin/env python3
"""Heap allocations and peak memory of the whole program over the headless
back end for 100,000 frames (velkaro_alloc_run)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import benchlib  # noqa: E402

FRAMES = 100000
s = benchlib.Section(
    'Allocations and memory',
    'The whole program (`WinMain` and its message loop) over the headless back end for %s '
    'frames at 800x600 with the panel shown, heap allocations counted by a replaced `operator '
    'new`. Frames allocate nothing; the memory is the executable, the C++ runtime and about '
    '1.5 MB of surfaces.' % benchlib.thousands(FRAMES))

figures = {}
if s.build_targets('velkaro_alloc_run'):
    s.log('allocations and peak memory')
    s.run([s.binary('velkaro_alloc_run'), str(FRAMES)], log='alloc.txt', timeout=300)
    for line in benchlib.read_text(s.path('alloc.txt')).splitlines():
        parts = line.split()
        if len(parts) >= 2:
            figures[parts[0]] = parts[1]
settled = next((k for k in figures if k.startswith('allocations_from_frame_')), None)
if settled and 'allocations_total' in figures and 'VmHWM_kB' in figures:
    start = int(settled.split('_')[3])
    s.row('Allocations from frame %s on' % benchlib.thousands(start),
          '%s in %s frames' % (figures[settled], benchlib.thousands(FRAMES - start)), '0', int(figures[settled]) == 0)
    s.row('Allocations in the whole run, start-up included', figures['allocations_total'])
    s.row('Peak resident memory (VmHWM)', '%s kB' % benchlib.thousands(int(figures['VmHWM_kB'])))
else:
    s.missing('alloc.txt')

s.write()
