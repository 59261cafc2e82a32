#!/usr/bin/env python3
"""Checks what a Wayland client sent its compositor, from its WAYLAND_DEBUG=1
log: prints one line per finding; exits 1 when a check fails.

  wire_check.py LOG OUTPUT_WIDTH OUTPUT_HEIGHT

- the picture's surface (the one most buffers are attached to) gets at least
  two buffers, and never one the compositor still holds (attached and not
  released since);
- after the first second, the client's own damage (the damage requests
  right before its attach) covers at most a tenth of the output in the
  median frame, and the whole output in no more than 5 % of frames; SDL
  2.26 adds whole damage of its own on its frame callbacks, which is
  counted and told;
- commits come no faster than the frame callbacks allow: at most 75 a second.
"""
import re
import statistics
import sys

LINE = re.compile(r'^\[\s*(\d+)\.(\d+)\]\s+(->\s+)?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$')


def main(path, width, height):
    attaches = {}    # surface id -> count
    events = []      # (time ms, kind, surface, value)
    for raw in open(path, errors='replace'):
        m = LINE.match(raw.strip())
        if not m:
            continue
        ms = int(m.group(1)) + int(m.group(2)) / 1000.0
        request, interface, oid, message, args = m.group(3) is not None, m.group(4), m.group(5), m.group(6), m.group(7)
        if request and interface == 'wl_surface' and message == 'attach':
            buf = re.search(r'wl_buffer@(\d+)', args)
            attaches[oid] = attaches.get(oid, 0) + 1
            events.append((ms, 'attach', oid, buf.group(1) if buf else None))
        elif request and interface == 'wl_surface' and message == 'damage_buffer':
            x, y, w, h = (int(v) for v in args.split(','))
            events.append((ms, 'damage', oid, (x, y, w, h)))
        elif request and interface == 'wl_surface' and message == 'commit':
            events.append((ms, 'commit', oid, None))
        elif request and interface == 'wl_surface':
            events.append((ms, 'other', oid, message))
        elif request and interface == 'wl_shm_pool' and message == 'create_buffer':
            buf = re.search(r'wl_buffer@(\d+)', args)
            events.append((ms, 'new', None, buf.group(1)))
        elif request and interface == 'wl_buffer' and message == 'destroy':
            events.append((ms, 'gone', None, oid))
        elif not request and interface == 'wl_buffer' and message == 'release':
            events.append((ms, 'release', None, oid))
    if not attaches:
        print('BAD  no buffer was ever attached')
        return 1
    surface = max(attaches, key=attaches.get)
    failures = 0

    held, used, reuse = set(), set(), []
    start = None
    commits, damage, area = [], [], 0
    run, own, extra = 0, [], 0  # damage right before the attach; whole damage apart from it
    for ms, kind, sid, value in events:
        if sid == surface and kind not in ('damage', 'attach'):
            run = 0
        if kind == 'new' or kind == 'gone':
            held.discard(value)
        elif kind == 'release':
            held.discard(value)
        elif kind == 'attach' and sid == surface and value:
            if value in held:
                reuse.append(value)
            if start is not None:
                own.append((ms, run))
            run = 0
            held.add(value)
            used.add(value)
            start = ms if start is None else start
        elif kind == 'damage' and sid == surface:
            x, y, w, h = value
            pixels = max(0, min(w, width - x)) * max(0, min(h, height - y))
            area += pixels
            run += pixels
        elif kind == 'commit' and sid == surface and start is not None:
            commits.append(ms)
            damage.append((ms, area))
            area = 0

    def verdict(ok, text):
        nonlocal failures
        print(('ok   ' if ok else 'BAD  ') + text)
        failures += 0 if ok else 1

    verdict(len(used) >= 2, '%d buffers attached to the picture\'s surface' % len(used))
    verdict(not reuse, 'no buffer attached while the compositor held it (%d were)' % len(reuse))
    later = [a for ms, a in damage if ms >= start + 1000]
    ours = [a for ms, a in own if ms >= start + 1000]
    if later and ours:
        whole = width * height
        median = statistics.median(ours)
        verdict(median <= whole / 10,
                'median damage per frame after the first second: %d pixels of %d' % (median, whole))
        full = sum(1 for a in ours if a >= whole)
        verdict(full <= len(ours) / 20, '%d of %d later frames damage the whole output' % (full, len(ours)))
        print('info %d of %d later commits carry whole damage in all (SDL\'s own included)' %
              (sum(1 for a in later if a >= whole), len(later)))
    else:
        verdict(False, 'no commits after the first second')
    if len(commits) > 1:
        rate = 1000.0 * (len(commits) - 1) / (commits[-1] - commits[0])
        verdict(rate <= 75, '%.1f commits a second' % rate)
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
