"""What the benchmark sections share.

A section is a script tools/bench/<section>.py (or .sh) that tools/bench.sh
runs as `<script> <work folder> <build folder>`. It builds what it needs,
measures, keeps its raw output in <work>/<section>/ and writes
<work>/figures/<section>.json:
    {"title": str, "intro": str (markdown),
     "rows": [{"figure": str, "value": str, "target": str or "", "met": true/false/null}],
     "notes": [str]}
which tools/bench_report.py renders. In Python (tools/bench.sh puts this
folder on PYTHONPATH), the script's docstring is the title line and the
intro:
    s = benchlib.Section(__doc__)        # or Section(title, intro)
    ... s.row(figure, value, target, met); s.note(text) ...
    s.write()
Figures come from measurement only; a target is judged where it is measured.
Screen runs go through panel_run() (on_xvfb.sh and panel_run.sh, usable from
shell sections too); a section that compares with another's figures reads
them with panel_figures(<work>/<section>/<tag>) after that section has run.
"""
import json
import os
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
TICKS_PER_SECOND = os.sysconf('SC_CLK_TCK')
# How many times a paced run is made for its median (Section.median_run).
PACED_RUNS = 3


def _terminate(signum, frame):
    # Turn a TERM into an exception so that running children are ended.
    raise SystemExit(128 + signum)


class Section:
    def __init__(self, doc, intro=None, argv=None, name=None):
        if intro is None:
            # The script's docstring: a title line, then the intro's paragraphs.
            paragraphs = [' '.join(p.split()) for p in doc.strip().split('\n\n')]
            self.title, self.intro = paragraphs[0], '\n\n'.join(paragraphs[1:])
        else:
            self.title, self.intro = doc, intro
        argv = sys.argv if argv is None else argv
        if len(argv) < 3:
            sys.exit('usage: %s <work folder> <build folder>' % os.path.basename(argv[0]))
        self.work = os.path.abspath(argv[1])
        self.build = os.path.abspath(argv[2])
        self.name = name or os.path.splitext(os.path.basename(argv[0]))[0]
        self.raw = os.path.join(self.work, self.name)
        # Nothing from an earlier run may pass for a figure of this one.
        shutil.rmtree(self.raw, ignore_errors=True)
        os.makedirs(self.raw)
        os.makedirs(os.path.join(self.work, 'figures'), exist_ok=True)
        self.rows = []
        self.notes = []
        self.results = {}
        self.labels = {}
        signal.signal(signal.SIGTERM, _terminate)

    def log(self, message):
        print('bench %s: %s' % (self.name, message), file=sys.stderr, flush=True)

    def path(self, *parts):
        return os.path.join(self.raw, *parts)

    def run(self, command, log=None, env=None, cwd=None, timeout=None):
        """Runs a command, output to a log under the raw folder; its exit
        status, or None when it could not start or ran out of time. Ends it
        by PID whatever happens here."""
        extra = dict(os.environ)
        extra.update(env or {})
        out = open(self.path(log), 'w') if log else subprocess.DEVNULL
        try:
            child = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=extra,
                                     cwd=cwd or self.raw)
        except OSError as e:
            self.log('%s: %s' % (command[0], e))
            return None
        try:
            return child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.log('%s ran out of time (%s s)' % (os.path.basename(command[0]), timeout))
            return None
        finally:
            # Room for a screen run to end its program and server.
            stop(child, 20)
            if log:
                out.close()

    def build_targets(self, *targets):
        """Builds CMake targets of the build folder; False when that fails."""
        status = self.run(['cmake', '--build', self.build, '-j2', '--target'] + list(targets),
                          log='build.log')
        if status != 0:
            self.log('building %s failed, see %s' % (' '.join(targets), self.path('build.log')))
        return status == 0

    def binary(self, name):
        return os.path.join(self.build, name)

    def row(self, figure, value, target='', met=None):
        self.rows.append({'figure': figure, 'value': value, 'target': target, 'met': met})

    def note(self, text):
        self.notes.append(text)

    def missing(self, log):
        self.note('No figures: see %s.' % self.path(log))

    def write(self):
        data = {'title': self.title, 'intro': self.intro, 'rows': self.rows, 'notes': self.notes}
        with open(os.path.join(self.work, 'figures', self.name + '.json'), 'w') as f:
            json.dump(data, f, indent=1, ensure_ascii=False)
            f.write('\n')

    # --- the program on an X screen -------------------------------------

    def panel_run(self, tag, command, screen='800x600', picture='800x600', crop=None, keys='b',
                  windows=None, cpu_name=None, wine_renderer=None, wine_desktop=None, env=None):
        """Runs the program on a fresh Xvfb screen and reads its panel
        (panel_run.sh); its figures (see panel_figures) or a note string."""
        missing = [p for p in ('Xvfb', 'xdotool', 'import', 'convert') if not which(p)]
        if missing:
            return 'needs %s (Xvfb, xdotool, ImageMagick)' % ', '.join(missing)
        prefix = self.path(tag)
        options = ['--panel', self.binary('velkaro-panel'), '--picture', picture, '--keys', keys]
        for regex in windows or ['^Velkaro$']:
            options += ['--window', regex]
        if crop:
            options += ['--crop', crop]
        if cpu_name:
            options += ['--cpu-name', cpu_name]
        if wine_renderer:
            options += ['--wine-renderer', wine_renderer]
        if wine_desktop:
            options += ['--wine-desktop', wine_desktop]
        status = self.run([os.path.join(HERE, 'on_xvfb.sh'), screen, prefix + '.xvfb.log',
                           os.path.join(HERE, 'panel_run.sh')] + options + [prefix, '--'] + command,
                          log=tag + '.run.log', env=env, timeout=240)
        figures = panel_figures(prefix)
        if figures is None:
            note = read_text(prefix + '.note')
            if status != 0 and not note:
                note = 'the run failed (see %s.run.log)' % tag
            return note or 'no readings'
        return figures

    def median_run(self, tag, run, runs=PACED_RUNS):
        """Repeats run(tag) `runs` times (tags tag, tag-2, ...) and keeps the
        run whose share of a core is the median, with every run's share. A
        paced program's share moves by a factor of two from one run to the
        next on a shared machine, so one run cannot judge a target."""
        outcomes = [run(tag if i == 0 else '%s-%d' % (tag, i + 1)) for i in range(runs)]
        measured = sorted((o for o in outcomes if isinstance(o, dict) and 'cpu' in o), key=lambda o: o['cpu'])
        if not measured:
            return outcomes[0]
        chosen = dict(measured[(len(measured) - 1) // 2])
        chosen['cpu_runs'] = [o['cpu'] for o in measured]
        return chosen

    def record(self, tag, label, outcome):
        """A panel run's row: its figures, or why there are none. The
        figures are kept for comparisons (result) and spread_notes."""
        self.labels[tag] = label
        if isinstance(outcome, dict):
            self.results[tag] = outcome
            self.row(label, describe_run(outcome))
            if outcome.get('note'):
                self.note('%s: %s.' % (label, outcome['note']))
        else:
            self.row(label, 'unavailable: %s' % outcome)

    def result(self, tag, key):
        return self.results.get(tag, {}).get(key)

    def ratio_row(self, figure, top, bottom, limit, at_least, digits=2):
        """A target row for top/bottom, two recorded figures given as
        (tag, key); nothing when either is missing."""
        a, b = self.result(*top), self.result(*bottom)
        if not a or not b:
            return
        ratio = a / b
        self.row(figure, '%.*f times' % (digits, ratio), '%s %g times' % ('at least' if at_least else 'at most', limit),
                 ratio >= limit if at_least else ratio <= limit)

    def paced_row(self, figure, tag):
        """The at-most-2%-of-a-core target of a paced run (median_run)."""
        cpu = self.result(tag, 'cpu')
        if cpu is not None:
            self.row(figure, '%.1f%%' % cpu, 'at most 2%', cpu <= 2)

    def spread_notes(self):
        """A note for each recorded run whose readings vary too much."""
        for tag, f in self.results.items():
            spread = spread_note(self.labels[tag], f)
            if spread:
                self.note(spread)

    # --- Wine -----------------------------------------------------------

    def windows_build(self):
        """The Windows build's folder (tools/build-windows.sh, kept in the
        build folder and brought up to date), or None with a note made."""
        if not which('x86_64-w64-mingw32-g++'):
            self.note('No Windows build: mingw-w64 is not installed.')
            return None
        folder = os.path.join(self.build, 'win')
        self.log('bringing the Windows build up to date in %s' % folder)
        if self.run([os.path.join(ROOT, 'tools', 'build-windows.sh'), folder], log='build-windows.log') != 0:
            self.note('The Windows build failed (see %s).' % self.path('build-windows.log'))
            return None
        return folder

    def wine_env(self):
        """The environment of our own Wine prefix (made once, in the build
        folder), or None with a note made."""
        if not which('wine'):
            self.note('Wine is not installed.')
            return None
        # The rest of Wine's environment is the test library's (wine_env),
        # which panel_run.sh applies.
        env = {'WINEPREFIX': os.path.join(self.build, 'wine-prefix')}
        if not os.path.exists(os.path.join(env['WINEPREFIX'], 'system.reg')):
            self.log('making the Wine prefix')
            e2e = os.path.join(ROOT, 'tests', 'e2e')
            self.run([os.path.join(HERE, 'on_xvfb.sh'), '800x600', self.path('wineboot.xvfb.log'),
                      'bash', '-c', '. "$0/checks.sh" && . "$0/driver_wine.sh" && wine_env "$WINEPREFIX" && '
                      'wineboot -i && wineserver -w', e2e], log='wineboot.log', env=env, timeout=600)
        if not os.path.exists(os.path.join(env['WINEPREFIX'], 'system.reg')):
            self.note('The Wine prefix could not be made (see %s).' % self.path('wineboot.log'))
            return None
        return env


def stop(child, timeout=10):
    """Ends a child process that still runs: asked first, then killed."""
    if child and child.poll() is None:
        child.terminate()
        try:
            child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def which(program):
    for folder in os.environ.get('PATH', '').split(os.pathsep):
        if os.access(os.path.join(folder, program), os.X_OK):
            return True
    return False


def read_text(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return ''


def load_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def panel_figures(prefix):
    """From panel_run.sh's files: the panel readings and their median; frames
    per second, share of a core and CPU per frame between the first and last
    shot; resident memory in kB. None without readings."""
    rows = []
    for line in read_text(prefix + '.rates').splitlines():
        parts = line.split()
        if len(parts) == 4:
            rows.append([int(x) for x in parts])
    if not rows:
        return None
    readings = [r[1] for r in rows]
    f = {'readings': readings, 'median': sorted(readings)[(len(readings) - 1) // 2]}
    first, last = rows[0], rows[-1]
    seconds = (last[0] - first[0]) / 1000.0
    frames = last[2] - first[2]
    if seconds > 0 and frames > 0:
        f['fps'] = frames / seconds
        if last[3] > first[3]:
            cpu = (last[3] - first[3]) / TICKS_PER_SECOND
            f['cpu'] = 100.0 * cpu / seconds
            f['us_per_frame'] = 1e6 * cpu / frames
    for line in read_text(prefix + '.memory').splitlines():
        key, value = line.split()[:2]
        f[key.rstrip(':')] = int(value)
    note = read_text(prefix + '.note')
    if note:
        f['note'] = note
    return f


def describe_run(f):
    """One panel run's figures in a line."""
    parts = ['%s frames/s on the panel (median of %d readings)' % (thousands(f['median']), len(f['readings']))]
    if 'fps' in f:
        parts.append('%s frames/s between the first and last shot' % thousands(round(f['fps'])))
    if len(f.get('cpu_runs', [])) > 1:
        parts.append('%.1f%% of a core (the median run of %d: %s)' %
                     (f['cpu'], len(f['cpu_runs']), ', '.join('%.1f%%' % c for c in f['cpu_runs'])))
    elif 'cpu' in f:
        parts.append('%.1f%% of a core' % f['cpu'])
    if 'us_per_frame' in f:
        parts.append('%s µs CPU per frame' % thousands(round(f['us_per_frame'])))
    if 'VmRSS' in f:
        parts.append('%.1f MB resident (peak %.1f MB)' % (f['VmRSS'] / 1024, f.get('VmHWM', 0) / 1024))
    return ', '.join(parts)


def spread_note(label, f):
    """A note when a run's panel readings vary by more than a factor of two."""
    r = f['readings']
    if len(r) > 1 and min(r) * 2 < max(r):
        return ('The panel readings of "%s" vary by more than a factor of two (%s to %s): the '
                'machine was busy, and its median says little.' % (label, thousands(min(r)), thousands(max(r))))
    return None


def thousands(n):
    return '{:,}'.format(n)


def microseconds(benchmark):
    """A Google Benchmark entry's real time in µs."""
    factor = {'ns': 1e-3, 'us': 1, 'ms': 1e3, 's': 1e6}[benchmark['time_unit']]
    return benchmark['real_time'] * factor
