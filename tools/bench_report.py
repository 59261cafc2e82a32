#!/usr/bin/env python3
"""Writes the benchmark report from the sections' figure files:
    bench_report.py <work folder> <report>
renders every <work>/figures/<section>.json (see tools/bench/lib/benchlib.py)
and keeps the report's hand-written part, everything below MARKER, as it is.
    bench_report.py --order <section script or name>...
prints the section names in the order the report shows them, which is also
the order tools/bench.sh runs them in."""
import datetime
import json
import os
import platform
import subprocess
import sys

MARKER = '<!-- Written by hand below this line: tools/bench_report.py keeps it as it is. -->'

# Sections named here come first, in this order; any other after them by name.
ORDER = ('frame', 'callgrind', 'alloc', 'sdl_backend', 'screen', 'inactive', 'hacks', 'wine_scr', 'web')


def ordered(names):
    known = [n for n in ORDER if n in names]
    return known + sorted(set(names) - set(ORDER))


def section_name(path):
    return os.path.splitext(os.path.basename(path))[0]


def machine():
    cpu = platform.processor() or 'unknown processor'
    try:
        with open('/proc/cpuinfo') as f:
            cpu = next(line.split(':', 1)[1].strip() for line in f if line.startswith('model name'))
    except (OSError, StopIteration):
        pass
    memory = '?'
    try:
        with open('/proc/meminfo') as f:
            kb = next(int(line.split()[1]) for line in f if line.startswith('MemTotal'))
        memory = '%.1f GB' % (kb / 1048576)
    except (OSError, StopIteration):
        pass
    try:
        compiler = subprocess.run(['c++', '--version'], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        compiler = 'unknown compiler'
    return '%s, %d cores, %s RAM, Linux %s; %s' % (cpu, os.cpu_count(), memory, platform.release(), compiler)


def cell(text):
    return str(text).replace('|', '\\|').replace('\n', ' ')


def render_section(data):
    out = ['## ' + data.get('title', '?'), '']
    if data.get('intro'):
        out += [data['intro'], '']
    rows = data.get('rows') or []
    if rows:
        judged = any(r.get('target') or r.get('met') is not None for r in rows)
        if judged:
            out += ['| Figure | Value | Target | Met |', '|---|---|---|---|']
        else:
            out += ['| Figure | Value |', '|---|---|']
        for r in rows:
            cells = [cell(r.get('figure', '')), cell(r.get('value', ''))]
            if judged:
                met = r.get('met')
                cells += [cell(r.get('target', '')), '' if met is None else ('yes' if met else '**no**')]
            out.append('| ' + ' | '.join(cells) + ' |')
        out.append('')
    notes = data.get('notes') or []
    if notes:
        out += ['- ' + n for n in notes] + ['']
    return out


def render(work, kept):
    run = {}
    try:
        with open(os.path.join(work, 'run.json')) as f:
            run = json.load(f)
    except (OSError, ValueError):
        pass
    folder = os.path.join(work, 'figures')
    names = ordered([section_name(n) for n in os.listdir(folder) if n.endswith('.json')]) \
        if os.path.isdir(folder) else []
    out = ['# Benchmarks', '']
    when = run.get('started') or datetime.datetime.now().strftime('%Y-%m-%d %H:%M')
    line = 'Made by `tools/bench.sh` on %s' % when
    if 'minutes' in run:
        line += ' in %s minutes' % run['minutes']
    out += [line + '.', '']
    line = 'Machine: %s.' % machine()
    if 'load' in run:
        line += ' Load average (one minute) at the start of the run: %s' % run['load']
        line += ', at its end: %s.' % run['load_end'] if 'load_end' in run else '.'
    out += [line + ' Release build (-O3). Times move with the load of the machine; instruction '
            'counts do not.', '']
    try:
        with open(os.path.join(work, 'reruns.txt')) as f:
            reruns = [r.strip() for r in f if r.strip()]
        if reruns:
            out += ['Sections run again since: %s.' % '; '.join(reruns), '']
    except OSError:
        pass
    if not names:
        out += ['No section left figures (see the bench work folder).', '']
    for name in names:
        try:
            with open(os.path.join(folder, name + '.json')) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            data = {'title': name, 'intro': 'The figure file could not be read: %s.' % e}
        out += render_section(data)
    text = '\n'.join(out).rstrip('\n') + '\n'
    if kept is not None:
        text += '\n' + MARKER + '\n' + kept
    return text


def main(argv):
    if len(argv) >= 2 and argv[1] == '--order':
        print('\n'.join(ordered([section_name(a) for a in argv[2:]])))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    work, report = argv[1], argv[2]
    kept = None
    try:
        with open(report) as f:
            old = f.read()
        if MARKER in old:
            kept = old.split(MARKER, 1)[1].lstrip('\n')
    except OSError:
        pass
    text = render(work, kept)
    with open(report, 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
