#!/usr/bin/env python3
"""Beside xscreensaver's hacks

The paced Linux program and the X server it draws through, against
xscreensaver's cheapest continuously animating 2D hacks at their own
settings, and the *wake-up floor* (`velkaro_wake_floor`: a process that does
nothing but sleep to 60 Hz deadlines, the least a program woken 60 times a
second can cost here). Each runs alone on a fresh 800x600 Xvfb (a hack with
`-root`, the program full-screen at its default style), 2 s to settle, then
the CPU time of the process and of its X server over the same 5 s
(`/proc/<pid>/task/*/schedstat`). Every round runs them all in turn; the
figures are medians of the rounds, and the ratio is taken within each round
against that round's cheapest hack, so that the load other work puts on the
machine falls on both sides of it. `VELKARO_BASELINE=<velkaro binary>` adds
another build of the program to every round (`VELKARO_BASELINE_NAME` says
which, e.g. an earlier commit).
"""
import os

import benchlib

HACKS = ('popsquares', 'shadebobs', 'scooter', 'galaxy')
HACK_DIR = '/usr/libexec/xscreensaver'
SECONDS, ROUNDS = 5, 5
AIM = 0.5
PROGRAM = 'velkaro'

s = benchlib.Section(__doc__)


def median(values):
    v = sorted(values)
    n = len(v)
    return (v[(n - 1) // 2] + v[n // 2]) / 2


def percent(x):
    return '%.2f%%' % x


hacks = [h for h in HACKS if os.access(os.path.join(HACK_DIR, h), os.X_OK)]
missing = [p for p in ('Xvfb', 'xdotool', 'xdpyinfo') if not benchlib.which(p)]
if missing:
    s.note('Not run: needs %s.' % ', '.join(missing))
elif not hacks:
    s.note('Not run: no xscreensaver hacks in %s (Debian: xscreensaver-data).' % HACK_DIR)
elif not s.build_targets('velkaro', 'velkaro_wake_floor'):
    s.note('Not built: the Linux program needs SDL2.')
else:
    x11 = 'env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '
    subjects = [(h, '%s/%s -root' % (HACK_DIR, h)) for h in hacks]
    subjects.append((PROGRAM, x11 + s.binary('velkaro')))
    baseline = os.environ.get('VELKARO_BASELINE')
    if baseline:
        subjects.append(('baseline', x11 + os.path.abspath(baseline)))
    # The floor outlives its measurement; it is ended with its server.
    subjects.append(('floor', '%s %d' % (s.binary('velkaro_wake_floor'), SECONDS + 60)))
    listing = s.path('subjects.txt')
    with open(listing, 'w') as f:
        f.writelines('%s %s\n' % pair for pair in subjects)
    out = s.path('hacks.cpu')
    s.log('%d rounds of %d programs, %d s each' % (ROUNDS, len(subjects), SECONDS))
    s.run([os.path.join(benchlib.HERE, 'hacks_run.sh'), listing, out, str(SECONDS), str(ROUNDS)],
          log='hacks.run.log', timeout=ROUNDS * len(subjects) * (SECONDS + 30))

    # round -> tag -> (program %, server %)
    rounds = {}
    for line in (benchlib.read_text(out) or '').splitlines():
        parts = line.split()
        if len(parts) == 5 and parts[2] != 'failed':
            program, server, wall = (int(p) for p in parts[2:])
            rounds.setdefault(parts[0], {})[parts[1]] = (100.0 * program / wall, 100.0 * server / wall)
        elif len(parts) > 2:
            s.note('Round %s, %s: %s.' % (parts[0], parts[1], ' '.join(parts[3:])))

    def shares(tag):
        return [r[tag] for r in rounds.values() if tag in r]

    def describe(tag, own):
        runs = shares(tag)
        totals = [p + x for p, x in runs]
        return ('%s of a core (%s %s, X server %s; rounds: %s)' %
                (percent(median(totals)), own, percent(median(p for p, _ in runs)),
                 percent(median(x for _, x in runs)), ', '.join(percent(t) for t in totals)))

    for h in hacks:
        if shares(h):
            s.row('%s (xscreensaver), hack and X server' % h, describe(h, 'hack'))
    baseline_name = os.environ.get('VELKARO_BASELINE_NAME') or os.path.basename(baseline or '')
    for tag, label in ((PROGRAM, 'This build'), ('baseline', 'Baseline build (%s)' % baseline_name)):
        if shares(tag):
            runs = shares(tag)
            per_frame = median(p + x for p, x in runs) / 100 * 1e6 / 60
            s.row('%s, paced, 800x600, program and X server' % label,
                  '%s, %.0f µs a frame at 60 frames/s' % (describe(tag, 'program'), per_frame))
    if shares('floor'):
        floor = median(p for p, _ in shares('floor'))
        s.row('Wake-up floor, 60 Hz, the process alone',
              '%s of a core, %.0f µs a wake-up (rounds: %s)' %
              (percent(floor), floor / 100 * 1e6 / 60, ', '.join(percent(p) for p, _ in shares('floor'))))

    cheapest = {}
    for tag, r in rounds.items():
        hack_totals = {h: sum(r[h]) for h in hacks if h in r}
        if hack_totals:
            cheapest[tag] = min(hack_totals.items(), key=lambda kv: kv[1])
    for tag, label in ((PROGRAM, 'This build'), ('baseline', 'Baseline build (%s)' % baseline_name)):
        ratios = [sum(r[tag]) / cheapest[k][1] for k, r in rounds.items() if tag in r and k in cheapest]
        if ratios:
            names = sorted({cheapest[k][0] for k, r in rounds.items() if tag in r and k in cheapest})
            ratio = median(ratios)
            s.row('%s, program and X server against the cheapest hack of each round (%s)' % (label, ', '.join(names)),
                  '%.2f times (rounds: %s)' % (ratio, ', '.join('%.2f' % r for r in ratios)),
                  'at most %g times' % AIM, ratio <= AIM)

s.write()
