#!/usr/bin/env python3
"""Checks, from a Wayland client's WAYLAND_DEBUG=1 log, that its picture is
sharp at a fractional scale: one buffer pixel per device pixel, mapped back
onto the window's logical size by a viewport, on a full-screen window.
Prints one line per finding; exits 1 when a check fails.

  scale_check.py LOG SCALE120 LOGICAL_W LOGICAL_H DEVICE_W DEVICE_H

- the compositor told the picture's surface (the one most buffers are
  attached to) the preferred scale SCALE120 (in 120ths);
- every buffer committed on that surface once the scale was told is
  DEVICE_W x DEVICE_H, and at each such commit the surface's viewport
  destination is LOGICAL_W x LOGICAL_H;
- the window asked for full screen and was last configured to the
  output's logical size.
"""
import re
import sys

LINE = re.compile(r'^\[\s*\d+\.\d+\]\s+(->\s+)?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$')


def ids(args, interface):
    return re.findall(interface + r'@(\d+)', args)


def main(path, scale120, lw, lh, dw, dh):
    sizes = {}             # wl_buffer id -> (w, h), as last created
    viewport_of = {}       # wp_viewport id -> wl_surface id
    fractional_of = {}     # wp_fractional_scale_v1 id -> wl_surface id
    told = {}              # wl_surface id -> preferred scale
    pending_buffer, destination = {}, {}
    commits = {}           # wl_surface id -> [(buffer size, destination, scale told then)]
    fullscreen, configured = False, None
    for raw in open(path, errors='replace'):
        m = LINE.match(raw.strip())
        if not m:
            continue
        request, interface, oid, message, args = m.group(1) is not None, m.group(2), m.group(3), m.group(4), m.group(5)
        if request and interface == 'wl_shm_pool' and message == 'create_buffer':
            fields = [f.strip() for f in args.split(',')]
            sizes[ids(args, 'wl_buffer')[0]] = (int(fields[2]), int(fields[3]))
        elif request and interface == 'wp_viewporter' and message == 'get_viewport':
            viewport_of[ids(args, 'wp_viewport')[0]] = ids(args, 'wl_surface')[0]
        elif request and interface == 'wp_fractional_scale_manager_v1' and message == 'get_fractional_scale':
            fractional_of[ids(args, 'wp_fractional_scale_v1')[0]] = ids(args, 'wl_surface')[0]
        elif not request and interface == 'wp_fractional_scale_v1' and message == 'preferred_scale':
            told[fractional_of.get(oid)] = int(args)
        elif request and interface == 'wp_viewport' and message == 'set_destination':
            destination[viewport_of.get(oid)] = tuple(int(v) for v in args.split(','))
        elif request and interface == 'wl_surface' and message == 'attach':
            found = ids(args, 'wl_buffer')
            pending_buffer[oid] = found[0] if found else None
        elif request and interface == 'wl_surface' and message == 'commit' and pending_buffer.get(oid):
            buf = pending_buffer.pop(oid)
            commits.setdefault(oid, []).append((sizes.get(buf), destination.get(oid), told.get(oid)))
        elif request and interface == 'xdg_toplevel' and message == 'set_fullscreen':
            fullscreen = True
        elif not request and interface == 'xdg_toplevel' and message == 'configure':
            w, h = (int(v) for v in args.split(',')[:2])
            if w and h:
                configured = (w, h)
    failures = 0

    def verdict(ok, text):
        nonlocal failures
        print(('ok   ' if ok else 'BAD  ') + text)
        failures += 0 if ok else 1

    if not commits:
        verdict(False, 'no buffer was ever committed')
        return 1
    surface = max(commits, key=lambda s: len(commits[s]))
    verdict(told.get(surface) == scale120,
            'preferred scale told: %s, expected %d' % (told.get(surface), scale120))
    scaled = [c for c in commits[surface] if c[2] == scale120]
    wrong_size = [c[0] for c in scaled if c[0] != (dw, dh)]
    verdict(len(scaled) >= 2 and not wrong_size,
            '%d buffers committed at that scale, %d not %dx%d (%s)'
            % (len(scaled), len(wrong_size), dw, dh, sorted(set(map(str, wrong_size)))[:3]))
    wrong_dest = [c[1] for c in scaled if c[1] != (lw, lh)]
    verdict(scaled and not wrong_dest, 'viewport destination %dx%d at every such commit (%d others: %s)'
            % (lw, lh, len(wrong_dest), sorted(set(map(str, wrong_dest)))[:3]))
    verdict(fullscreen and configured == (lw, lh),
            'full screen asked, last configured to %s (expected %dx%d)' % (configured, lw, lh))
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], *(int(v) for v in sys.argv[2:])))
