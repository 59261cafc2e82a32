#!/usr/bin/python3
"""The web page in headless Chromium, driven with Selenium and the DevTools
protocol: the page's static server and the browser, both ended by PID; the
viewport, input, the program's state, its virtual clock; the canvas and the
screen read as the screen oracle's pictures; a process tree's share of a
core. web_e2e.py's checks and tools/bench/web.py use it.

Importing it exits 77 when Selenium is missing; tools_missing() says when
Chromium or its driver is.
"""
import base64
import contextlib
import os
import re
import signal
import subprocess
import sys
import time

from screen_oracle import BLACK, Image, picture_rect

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
except ImportError:
    print("page_driver: python3-selenium is missing; skipped")
    sys.exit(77)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# The browser's own window and the screen it goes full screen on, when no
# viewport is emulated.
WINDOW = (1000, 700)
SCREEN = (1280, 1024)

# --- the tally of checks --------------------------------------------------------
FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, flush=True)


def ok(what):
    print("PASS: " + what, flush=True)


def check(condition, what):
    (ok if condition else fail)(what)
    return condition


def finish(name):
    """The exit code of a run of checks, said."""
    if FAILURES:
        print("%s: %d checks failed" % (name, len(FAILURES)))
        return 1
    print("%s: all checks passed" % name)
    return 0


# --- processes, by PID ------------------------------------------------------------

def running(pid):
    """Whether the process runs: a zombie does not."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def descendants(pid):
    """The PIDs below pid, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def stop(pids):
    """Ends each process by PID: TERM, then KILL after a few seconds."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        left = [p for p in pids if running(p)]
        for pid in left:
            with contextlib.suppress(OSError):
                os.kill(pid, sig)
        end = time.time() + 5
        while any(running(p) for p in left) and time.time() < end:
            time.sleep(0.05)


def cpu_seconds(pids):
    """User and system time the processes have used, in seconds."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / os.sysconf("SC_CLK_TCK")


@contextlib.contextmanager
def busy_loop():
    """The PID of a process that only spins, ended when the block ends."""
    process = subprocess.Popen([sys.executable, "-c", "while True: pass"])
    try:
        yield process.pid
    finally:
        stop([process.pid])
        process.wait()


def renderer_of_page(driver, seconds):
    """The PID of the renderer process of a page that draws: of the
    browser's renderers (known by their thread named Compositor: their
    command lines get rewritten), the one that works most over the seconds
    (others serve the browser's own pages or wait for new tabs)."""
    renderers = []
    for pid in browser_pids(driver):
        with contextlib.suppress(OSError):
            for thread in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/comm" % (pid, thread)) as f:
                    if f.read().strip() == "Compositor":
                        renderers.append(pid)
                        break
    used = shares_of_a_core({pid: (lambda pid=pid: [pid]) for pid in renderers}, seconds)
    return max(renderers, key=used.get, default=None)


def shares_of_a_core(groups, seconds):
    """{name: share of one core} of each group of processes (a name and a
    function returning its PIDs) over the same seconds."""
    before = {name: cpu_seconds(pids()) for name, pids in groups.items()}
    start = time.monotonic()
    time.sleep(seconds)
    taken = time.monotonic() - start
    return {name: (cpu_seconds(pids()) - before[name]) / taken for name, pids in groups.items()}


# --- the browser and the page's server -----------------------------------------

@contextlib.contextmanager
def server(folder, work, name):
    """The base URL of a static server of the folder on 127.0.0.1, ended by
    PID however the block ends."""
    process = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                "--directory", folder], stdout=subprocess.PIPE,
                               stderr=open(os.path.join(work, name + ".log"), "w"), text=True)
    try:
        port = int(re.search(r"port (\d+)", process.stdout.readline()).group(1))
        yield "http://127.0.0.1:%d/" % port
    finally:
        stop([process.pid])
        process.wait()


def browser_pids(driver):
    """The browser's processes: Chromium and everything it started."""
    return descendants(driver.service.process.pid)


@contextlib.contextmanager
def browser(folder, work):
    """(driver, base URL) of headless Chromium and a server of the folder on
    127.0.0.1; both are ended, by PID, however the block ends."""
    # A test runner's time-out ends the script with TERM: the blocks below
    # still end what they started.
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda number, frame: sys.exit(128 + number))
    with server(folder, work, "server") as base:
        driver = None
        service = Service(CHROMEDRIVER, log_path=os.path.join(work, "chromedriver.log"))
        seen = []
        try:
            options = webdriver.ChromeOptions()
            options.binary_location = CHROMIUM
            for a in ("--headless=new", "--no-sandbox", "--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-default-apps", "--disable-sync",
                      "--window-size=%d,%d" % WINDOW, "--screen-info={0,0 %dx%d}" % SCREEN):
                options.add_argument(a)
            options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
            driver = webdriver.Chrome(service=service, options=options)
            seen = browser_pids(driver)
            driver.set_script_timeout(60)
            # A page that stops answering fails in seconds, not in five minutes.
            driver.set_page_load_timeout(30)
            # Every page records what its Content-Security-Policy refused, and
            # what was left unhandled.
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
                window.cspRefused = [];
                document.addEventListener('securitypolicyviolation',
                    e => window.cspRefused.push(e.violatedDirective + ' ' + e.blockedURI));
                window.unhandled = [];
                addEventListener('unhandledrejection', e => window.unhandled.push('rejection: ' + e.reason));
                addEventListener('error', e => window.unhandled.push('error: ' + e.message));"""})
            yield driver, base
        finally:
            if driver:
                seen += browser_pids(driver)
                with contextlib.suppress(Exception):
                    driver.quit()
            if service.process:
                seen.append(service.process.pid)
            stop(seen)
            if service.process:
                service.process.wait()


def tools_missing():
    """Why the browser cannot run here, or None."""
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            return "%s is missing" % tool
    return None


# --- the page -------------------------------------------------------------------

def viewport(driver, width, height, scale, mobile=False):
    """An emulated screen of width x height CSS pixels at a device-pixel
    ratio; None gives the page the browser's own window back."""
    if width is None:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        return
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile,
        "screenWidth": width, "screenHeight": height})


def open_page(driver, base, query, width, height, scale, mobile=False):
    """The page at the given viewport (None: the browser's window), once its
    Start button is ready."""
    viewport(driver, width, height, scale, mobile)
    driver.get(base + "index.html" + query)
    driver.execute_script("window.focus()")
    end = time.time() + 30
    while driver.execute_script("return document.getElementById('start-button').disabled"):
        if time.time() > end:
            raise RuntimeError("the start button stayed disabled: " + state(driver)["status"])
        time.sleep(0.05)


def start(driver):
    driver.find_element("id", "start-button").click()


def start_by_keyboard(driver, x, y):
    """Starts the program from the keyboard with the pointer parked at CSS
    pixel (x, y), so that the first motion the program sees is the test's."""
    mouse_to(driver, x, y)
    driver.execute_script("document.getElementById('start-button').focus()")
    press(driver, Keys.ENTER)
    s = wait_for(driver, lambda s: s["flips"] >= 3)
    return check(s["running"], "the program started")


def gesture(driver, script):
    """Runs script as if from the user's click (full screen needs one)."""
    driver.execute_cdp_cmd("Runtime.evaluate", {"expression": script, "userGesture": True, "awaitPromise": True})


def press(driver, key):
    ActionChains(driver).send_keys(key).perform()


def mouse_to(driver, x, y):
    """The pointer to CSS pixel (x, y) in one step."""
    actions = ActionBuilder(driver, duration=0)
    actions.pointer_action.move_to_location(x, y)
    actions.perform()


def steps(driver, x, y, dx, dy, count):
    """count one-CSS-pixel steps from (x, y); True when it still runs."""
    for i in range(1, count + 1):
        mouse_to(driver, x + i * dx, y + i * dy)
    return frames_later(driver, 5)["running"]


def hand(driver, x, y, per_frame, frames_apart, count):
    """count one-CSS-pixel moves to the right of (x, y), per_frame of them a
    batch in one pointer event's coalesced events (as the browser hands a
    fast mouse's steps to the page), a batch every frames_apart animation
    frames; stops when the program ends. (running, milliseconds taken)."""
    return driver.execute_async_script("""
        const [x, y, perFrame, apart, count, done] = arguments;
        const start = performance.now();
        let sent = 0, frame = 0;
        const move = i => new PointerEvent('pointermove', {clientX: x + i, clientY: y, pointerType: 'mouse',
            isPrimary: true, bubbles: true, view: window});
        function tick() {
            const r = velkaroTest.run;
            if (!r || r.ended || sent >= count) return done([!!r && !r.ended, performance.now() - start]);
            if (frame++ % apart === 0) {
                const batch = [];
                while (batch.length < perFrame && sent < count) batch.push(move(++sent));
                const last = {clientX: x + sent, clientY: y, pointerType: 'mouse', isPrimary: true,
                    bubbles: true, view: window, coalescedEvents: batch};
                document.elementFromPoint(x + sent, y).dispatchEvent(new PointerEvent('pointermove', last));
            }
            requestAnimationFrame(tick);
        }
        requestAnimationFrame(tick);""", x, y, per_frame, frames_apart, count)


def state(driver):
    return driver.execute_script("""
        const r = velkaroTest.run;
        return {running: !!r && !r.ended, flips: r ? r.flips : 0,
                startShown: !document.getElementById('start').hidden,
                status: document.getElementById('status').textContent,
                fullscreen: !!document.fullscreenElement,
                canvas: [document.getElementById('screen').width, document.getElementById('screen').height]};""")


def wait_for(driver, condition, seconds=10):
    end = time.time() + seconds
    while True:
        s = state(driver)
        if condition(s) or time.time() > end:
            return s
        time.sleep(0.05)


def frames_later(driver, count):
    """Waits until the program has drawn `count` more frames, so that input
    sent before has been handled."""
    target = state(driver)["flips"] + count
    return wait_for(driver, lambda s: s["flips"] >= target or not s["running"])


def flips_while(driver, enter, leave):
    """Flips counted 0.3 s after enter() ran, half a second later, and 3
    frames after leave() ran."""
    enter()
    time.sleep(0.3)
    first = state(driver)["flips"]
    time.sleep(0.5)
    idle = state(driver)["flips"]
    leave()
    return first, idle, frames_later(driver, 3)


def step(driver, frames):
    """On the virtual clock (?fps=N): lets the program draw `frames` more
    frames; the flip it then waits at, -1 when it ended."""
    return driver.execute_async_script("velkaroTest.step(arguments[0]).then(arguments[1])", frames)


def step_to(driver, frame):
    """On the virtual clock, on to flip `frame`; False when it ended first."""
    at = step(driver, 0)
    while 0 <= at < frame:
        at = step(driver, frame - at)
    return at >= frame


def layout_pending(driver):
    """Whether the page has told the waiting program of a new layout."""
    return driver.execute_script("const r = velkaroTest.run; return !!r && r.events.some(e => e.type === 'layout')")


def wasm_memory(driver):
    """(count, bytes) of the page's live WebAssembly memories, after a
    garbage collection."""
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    proto = driver.execute_cdp_cmd("Runtime.evaluate", {"expression": "WebAssembly.Memory.prototype"})
    found = driver.execute_cdp_cmd("Runtime.queryObjects", {"prototypeObjectId": proto["result"]["objectId"]})
    counted = driver.execute_cdp_cmd("Runtime.callFunctionOn", {
        "objectId": found["objects"]["objectId"], "returnByValue": True,
        "functionDeclaration": "function() { return [this.length, this.reduce((s, m) => s + m.buffer.byteLength, 0)]; }"})
    return tuple(counted["result"]["value"])


@contextlib.contextmanager
def other_tab(driver):
    """The page hidden behind a new tab, as a user who looks at another one
    leaves it; back in front when the block ends."""
    page = driver.current_window_handle
    driver.switch_to.new_window("tab")
    try:
        yield
    finally:
        driver.close()
        driver.switch_to.window(page)


# --- what the screen shows ----------------------------------------------------------

RGB_OPAQUE = """
    function opaque(d) {
        for (let i = 3; i < d.length; i += 4) if (d[i] !== 255) return false;
        return true;
    }"""


def canvas(driver):
    """The canvas's pixels, in device pixels, as an oracle Image, and
    whether every one of them is opaque."""
    w, h, alpha_ok, data = driver.execute_script(RGB_OPAQUE + """
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const rgb = new Uint8Array(c.width * c.height * 3);
        let s = '';
        for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j+1] = d[i+1]; rgb[j+2] = d[i+2]; }
        for (let i = 0; i < rgb.length; i += 32768) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
        return [c.width, c.height, opaque(d), btoa(s)];""")
    return Image(w, h, base64.b64decode(data)), alpha_ok


def canvas_size(driver):
    """(width, height, every pixel opaque) of the canvas, in device pixels,
    without carrying its pixels over."""
    return tuple(driver.execute_script(RGB_OPAQUE + """
        const c = document.getElementById('screen');
        return [c.width, c.height, opaque(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)];"""))


def screenshot(driver, path, clip=None):
    """What the browser shows, in device pixels (all of the viewport, or
    the clip of CSS pixels x, y, width, height), saved at path and read as
    an oracle Image."""
    args = {"format": "png"}
    if clip:
        args["clip"] = dict(zip(("x", "y", "width", "height"), clip), scale=1)
    shot = driver.execute_cdp_cmd("Page.captureScreenshot", args)
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    return Image.read(path)


def captured(capture_tool, work, frames, keys=(), mode=None):
    """{frame: Image} of velkaro-capture's frames, keys as (frame, key)."""
    args = [capture_tool, "--frames", ",".join(map(str, frames)), "--png", os.path.join(work, "capture-%d.png")]
    for frame, key in keys:
        args += ["--key", "f%d:%s" % (frame, key)]
    if mode:
        args += ["--mode", str(mode)]
    subprocess.run(args, check=True)
    return {f: Image.read(os.path.join(work, "capture-%d.png" % f)) for f in frames}


def on_screen(picture, width, height):
    """The screen of width x height device pixels showing the picture where
    the oracle lays it, each pixel the picture's pixel under its centre,
    black bars around it."""
    x0, y0, rw, rh = picture_rect(picture.width, picture.height, width, height)
    columns = [3 * ((2 * x + 1) * picture.width // (2 * rw)) for x in range(rw)]
    bar = bytes(BLACK) * width
    left, right = bytes(BLACK) * x0, bytes(BLACK) * (width - x0 - rw)
    rows, made = [], {}
    for y in range(height):
        if not y0 <= y < y0 + rh:
            rows.append(bar)
            continue
        source = (2 * (y - y0) + 1) * picture.height // (2 * rh)
        if source not in made:
            line = picture.row(source)
            made[source] = left + b"".join(line[c:c + 3] for c in columns) + right
        rows.append(made[source])
    return Image(width, height, b"".join(rows))


def differences(got, want):
    """(count, first (x, y)) of the pixels where two pictures differ; a
    picture of another size differs everywhere."""
    if (got.width, got.height) != (want.width, want.height):
        return want.width * want.height, (0, 0)
    count, first = 0, None
    for y in range(want.height):
        a, b = got.row(y), want.row(y)
        if a == b:
            continue
        for x in range(want.width):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                count += 1
                first = first or (x, y)
    return count, first
