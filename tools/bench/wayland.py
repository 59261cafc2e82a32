#!/usr/bin/env python3
r"""The program on Wayland, natively and through XWayland

One run after the other, each in a fresh headless sway (its software renderer,
pixman; one 1280x800 output) run by an ordinary user (as root, the user
velkaro-e2e), paced, style 1 so that the panel shows. *Native* is the SDL
back end on Wayland with its automatic choice (the Wayland presenter: its own
shared-memory buffers, only what changed, paced by the compositor's frame
callbacks); *XWayland* is the same build through sway's X server
(`SDL_VIDEODRIVER=x11`, the surface presenter); *texture* is SDL's own
way on Wayland, an SDL renderer recompositing the whole window each frame,
which was the cost before the Wayland presenter. Shares of a core are user and
system time over 10 s, after 3 s to settle, of the program and of the
compositor (sway, and Xwayland where it runs); each kind is run three times
and the run with the median program share stands. Frames per second are read
from the program's own panel in one screenshot (grim) after the measurement.
"""
import os
import pwd
import shutil
import subprocess
import tempfile
import time

import benchlib

s = benchlib.Section(__doc__)
TEST_USER = 'velkaro-e2e'
KEY_B = 48  # Linux key code
SETTLE, MEASURE = 3, 10
KINDS = (('native', 'Native Wayland, automatic presenter', {'SDL_VIDEODRIVER': 'wayland'}),
         ('xwayland', 'XWayland, automatic presenter', {'SDL_VIDEODRIVER': 'x11'}),
         ('native-texture', 'Native Wayland, texture presenter (an SDL renderer, OpenGL on the CPU here)',
          {'SDL_VIDEODRIVER': 'wayland', 'VELKARO_PRESENTER': 'texture'}))


def ticks(pid):
    """User and system clock ticks of a process, None once it is gone."""
    try:
        fields = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
    except OSError:
        return None
    return int(fields[11]) + int(fields[12])


def stop_pid(pid):
    try:
        os.kill(pid, 15)
        for _ in range(50):
            os.kill(pid, 0)
            time.sleep(0.1)
        os.kill(pid, 9)
    except OSError:
        pass


class Sway:
    """A headless sway of its own, with the tests' virtual keyboard and
    pointer (wl_input): a keyboard that comes and goes with each key, as
    wtype's does, can crash SDL 2.26."""

    def __init__(self, tag):
        self.tag = tag
        self.sway = self.input = None
        self.pids = []  # started through sway, ended by us
        self.tmp = tempfile.mkdtemp(prefix='velkaro-bench-sway.')
        os.chmod(self.tmp, 0o755)
        for d, mode in (('bin', 0o755), ('run', 0o777), ('xdg', 0o700)):
            os.makedirs(os.path.join(self.tmp, d))
            os.chmod(os.path.join(self.tmp, d), mode)
        self.root = os.getuid() == 0
        if self.root:
            user = pwd.getpwnam(TEST_USER)
            os.chown(os.path.join(self.tmp, 'xdg'), user.pw_uid, user.pw_gid)
        self.env = {'PATH': '/usr/bin:/bin', 'HOME': os.path.join(self.tmp, 'run'),
                    'XDG_RUNTIME_DIR': os.path.join(self.tmp, 'xdg')}

    def command(self, argv):
        if self.root:
            return ['setpriv', '--reuid=' + TEST_USER, '--regid=' + TEST_USER, '--init-groups'] + argv
        return argv

    def start(self, input_binary, pointer):
        conf = os.path.join(self.tmp, 'sway.conf')
        with open(conf, 'w') as f:
            f.write('output HEADLESS-1 resolution 1280x800 position 0 0\ndefault_border none\nxwayland enable\n')
        os.chmod(conf, 0o644)
        env = dict(self.env, WLR_BACKENDS='headless', WLR_RENDERER='pixman', WLR_LIBINPUT_NO_DEVICES='1')
        self.sway = subprocess.Popen(self.command(['sway', '-c', conf]), env=env,
                                     stdout=open(s.path(self.tag + '.sway.log'), 'w'), stderr=subprocess.STDOUT)
        xdg = self.env['XDG_RUNTIME_DIR']
        for _ in range(100):
            names = os.listdir(xdg)
            socks = [n for n in names if n.startswith('sway-ipc.')]
            displays = [n for n in names if n.startswith('wayland-') and not n.endswith('.lock')]
            if socks and displays:
                self.env['SWAYSOCK'] = os.path.join(xdg, socks[0])
                self.env['WAYLAND_DISPLAY'] = displays[0]
                if self.msg('-t', 'get_outputs') == 0:
                    break
            time.sleep(0.1)
        else:
            return False
        shutil.copy(input_binary, os.path.join(self.tmp, 'bin', 'wl_input'))
        argv = [os.path.join(self.tmp, 'bin', 'wl_input')] + ([] if pointer else ['keyboard'])
        self.input = subprocess.Popen(self.command(argv), env=self.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return self.input.stdout.readline().strip() == 'ok'

    def msg(self, *args):
        return subprocess.call(self.command(['swaymsg'] + list(args)), env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def send(self, line):
        self.input.stdin.write(line + '\n')
        self.input.stdin.flush()
        return self.input.stdout.readline().strip() == 'ok'

    def launch(self, binary, env):
        """Starts the program as sway's child (so that it finds Xwayland);
        its PID, or None."""
        shutil.copy(binary, os.path.join(self.tmp, 'bin', 'velkaro'))
        pidfile = os.path.join(self.tmp, 'run', 'pid')
        assignments = ' '.join('%s=%s' % kv for kv in sorted(env.items()))
        script = os.path.join(self.tmp, 'run', 'start.sh')
        with open(script, 'w') as f:
            f.write('cd "%s"\necho $$ >"%s"\nexec env %s "%s" >velkaro.log 2>&1\n' %
                    (os.path.join(self.tmp, 'run'), pidfile, assignments, os.path.join(self.tmp, 'bin', 'velkaro')))
        os.chmod(script, 0o755)
        self.msg('exec', 'sh ' + script)
        for _ in range(100):
            text = benchlib.read_text(pidfile).strip()
            if text:
                self.pids.append(int(text))
                return int(text)
            time.sleep(0.1)
        return None

    def xwayland(self):
        """The PIDs of this sway's Xwayland (started apart from sway's own
        children), told by the runtime folder in its environment."""
        out = subprocess.run(['pgrep', '-x', 'Xwayland'], capture_output=True, text=True).stdout
        mine = ('XDG_RUNTIME_DIR=' + self.env['XDG_RUNTIME_DIR']).encode()
        pids = []
        for pid in out.split():
            try:
                if mine in open('/proc/%s/environ' % pid, 'rb').read().split(b'\0'):
                    pids.append(int(pid))
            except OSError:
                pass
        return pids

    def shot(self, path):
        name = os.path.join(self.tmp, 'run', 'shot.png')
        subprocess.call(self.command(['grim', name]), env=self.env, stderr=subprocess.DEVNULL)
        if os.path.exists(name):
            shutil.copy(name, path)
        return os.path.exists(path)

    def close(self):
        log = os.path.join(self.tmp, 'run', 'velkaro.log')
        if os.path.exists(log):
            shutil.copy(log, s.path(self.tag + '.velkaro.log'))
        for pid in self.pids:
            stop_pid(pid)
        if self.input:
            self.input.stdin.close()
            benchlib.stop(self.input)
        benchlib.stop(self.sway)
        shutil.rmtree(self.tmp, ignore_errors=True)


def panel_fps(path):
    """Frames per second on the panel of a 1280x800 screenshot, or None."""
    picture = path + '.800x600.png'
    # The 800x600 picture shown 1067x800 in the middle of the output.
    if subprocess.call(['convert', path, '-crop', '1067x800+106+0', '+repage', '-sample', '800x600!',
                        'png24:' + picture]) != 0:
        return None
    out = subprocess.run([s.binary('velkaro-panel'), picture, '800', '600'], capture_output=True, text=True)
    parts = out.stdout.split()
    return int(parts[0]) if out.returncode == 0 and parts else None


def one_run(tag, env):
    sway = Sway(tag)
    try:
        # No pointer for XWayland: its X pointer would jump to the seat's.
        native = env['SDL_VIDEODRIVER'] == 'wayland'
        if not sway.start(s.binary('wl_input'), native):
            return 'sway or the virtual keyboard did not start (see %s.sway.log)' % tag
        if native:
            sway.send('to 240 140 1280 800')
        pid = sway.launch(s.binary('velkaro'), env)
        if not pid:
            return 'the program did not start'
        time.sleep(2)
        sway.send('key %d' % KEY_B)
        time.sleep(SETTLE)
        compositor = [sway.sway.pid] + sway.xwayland()
        before = [ticks(p) for p in [pid] + compositor]
        time.sleep(MEASURE)
        after = [ticks(p) for p in [pid] + compositor]
        if None in before or None in after:
            return 'the program or the compositor ended during the measurement'
        share = [100.0 * (b - a) / benchlib.TICKS_PER_SECOND / MEASURE for a, b in zip(before, after)]
        f = {'cpu': share[0], 'compositor': sum(share[1:]), 'sway': share[1], 'xwayland': sum(share[2:])}
        if sway.shot(s.path(tag + '.png')):
            f['fps'] = panel_fps(s.path(tag + '.png'))
        return f
    finally:
        sway.close()


missing = [p for p in ('sway', 'swaymsg', 'grim', 'convert') if not benchlib.which(p)]
if missing:
    s.note('No figures: needs %s (Debian: sway, grim, imagemagick).' % ', '.join(missing))
    s.write()
    raise SystemExit(0)
if os.getuid() == 0:
    try:
        pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.call(['useradd', '--system', '--no-create-home', '--home-dir', '/nonexistent',
                         '--shell', '/usr/sbin/nologin', TEST_USER])
if not s.build_targets('velkaro', 'velkaro-panel', 'wl_input'):
    s.note('No figures: the program, velkaro-panel or wl_input (built with the tests) could not be built.')
    s.write()
    raise SystemExit(0)

results = {}
for tag, label, env in KINDS:
    if tag == 'xwayland' and not benchlib.which('Xwayland'):
        s.row(label, 'unavailable: Xwayland is not installed (Debian: xwayland)')
        continue
    s.log(label)
    runs = [one_run(tag if i == 0 else '%s-%d' % (tag, i + 1), env) for i in range(benchlib.PACED_RUNS)]
    measured = sorted((r for r in runs if isinstance(r, dict)), key=lambda r: r['cpu'])
    if not measured:
        s.row(label, 'unavailable: %s' % runs[0])
        continue
    f = measured[(len(measured) - 1) // 2]
    results[tag] = f
    parts = ['program %.1f%% of a core (runs: %s)' % (f['cpu'], ', '.join('%.1f%%' % r['cpu'] for r in measured)),
             'compositor %.1f%% (sway %.1f%%%s)' % (f['compositor'], f['sway'],
                                                   ', Xwayland %.1f%%' % f['xwayland'] if tag == 'xwayland' else '')]
    if f.get('fps') is not None:
        parts.append('%d frames/s on the panel' % f['fps'])
    s.row(label, ', '.join(parts))

if 'native' in results and 'xwayland' in results:
    n, x = results['native'], results['xwayland']
    s.row('Native against XWayland, program and compositor together',
          '%.1f%% against %.1f%% of a core' % (n['cpu'] + n['compositor'], x['cpu'] + x['compositor']),
          'native no more than XWayland', n['cpu'] + n['compositor'] <= x['cpu'] + x['compositor'])
s.write()
