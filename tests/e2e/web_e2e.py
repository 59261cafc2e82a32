#!/usr/bin/python3
"""The web page in headless Chromium.

  web_e2e.py <build-web folder> <velkaro-capture> <work folder>

Checks: what the screen shows equals velkaro-capture's frames laid out as
the screen oracle lays them (the page on its virtual clock: its first
frames on a high-DPI screen and on screens of other shapes, through B and a
mode key; a few hundred frames in with the panel, and again right after a
switch to full screen, a resize and a new device-pixel ratio); on the real
clock the picture outside the counters equals the capture's frame of the
total the panel shows, the panel's frame rate is near the browser's
refresh, mode 1 keeps 4:3 and the pointer is hidden; a hidden page's share
of a core is small beside a busy loop's in the same seconds; Esc, Space, a
mouse jump and leaving full screen each end the program and bring back the
start view, a one-pixel step does not, and it starts again; one-CSS-pixel
steps never end it at device-pixel ratios 1.25 and 1.5, in a window smaller
than the mode, across a mode key, a viewport resize or a move of the
canvas, while a jump does; Alt held while the page lost the focus is let
go; a hidden page does not hold the program in a flip; the start view shows
its button without scrolling and its picture whole and sharp at a laptop's,
a desktop's and a phone's size, and a tap ends the program; the fatal
message is an HTML dialog with the Russian text; the page's
Content-Security-Policy refuses nothing it needs and refuses a foreign
script; no request leaves 127.0.0.1 and the console shows no error; a
broken velkaro.wasm and one that does not instantiate each give a message
on the start view and the button back, with nothing unhandled, and the good
file then starts; ten starts and ends keep one run's WebAssembly memory.
Exits 77 when Chromium, its driver or Selenium is missing.
"""
import json
import os
import shutil
import sys
import time

from page_driver import (Keys, ActionChains, browser, busy_loop, browser_pids, canvas, canvas_size, captured, check,
                         differences, fail, finish, flips_while, frames_later, gesture, hand, layout_pending, mouse_to,
                         on_screen, open_page, other_tab, press, renderer_of_page, screenshot, server,
                         shares_of_a_core, start, start_by_keyboard, state, step, step_to, steps, tools_missing,
                         viewport, wait_for, wasm_memory)
from screen_oracle import Image, differing, picture_rect, read_panel, same_background


def shows(driver, picture, work, name):
    """The screen, as a screenshot, is the picture laid out by the oracle's
    rules with black bars around it."""
    path = os.path.join(work, name + ".png")
    shot = screenshot(driver, path)
    wrong, first = differences(shot, on_screen(picture, shot.width, shot.height))
    return check(not wrong, "%s: the screen (%dx%d) shows the capture's %dx%d picture where it belongs%s"
                 % (name, shot.width, shot.height, picture.width, picture.height,
                    "" if not wrong else ": %d pixels differ, the first at %s (see %s)" % (wrong, first, path)))


# Keys the virtual-clock runs press, as (frame, key): style 1 with the
# panel, then 320x200.
KEYS = ((3, "b"), (12, "1"))


def first_frames(driver, base, capture_tool, work):
    """Started on the virtual clock at a high-DPI 500x300 (its canvas 1000x600
    device pixels), at 1280x1024 and at 1920x800: each frame as the capture
    draws it, where the oracle lays it, 320x200 on 4:3."""
    frames = [1, 2, 3, 4, 10, 12, 13, 20]
    pictures = captured(capture_tool, work, frames, KEYS)
    for name, width, height, scale, upto in (("500x300 at 200 %", 500, 300, 2, 20), ("1280x1024", 1280, 1024, 1, 13),
                                             ("1920x800", 1920, 800, 1, 13)):
        open_page(driver, base, "?fps=60", width, height, scale)
        start(driver)
        at = step(driver, 0)
        check(at == 1, "%s: on the virtual clock the program waits at its first flip (at %s)" % (name, at))
        sizes = set()
        for frame in (f for f in frames if f <= upto):
            if not step_to(driver, frame):
                fail("%s: the program ended before frame %d" % (name, frame))
                break
            sizes.add(canvas_size(driver))
            shows(driver, pictures[frame], work, "start-%dx%d-%d" % (width, height, frame))
            for key in (k for f, k in KEYS if f == frame):
                press(driver, key)
        want = (round(width * scale), round(height * scale), True)
        check(sizes == {want}, "%s: the canvas has %dx%d opaque device pixels at every frame %s"
              % (name, want[0], want[1], sorted(sizes)))
        press(driver, Keys.ESCAPE)
        step(driver, 1)
        wait_for(driver, lambda s: not s["running"])


def motion_and_new_layouts(driver, base, capture_tool, work):
    """On the virtual clock in the browser's window, 300 frames in (the
    cards moved, the panel showing): the capture's frame. Then after a
    switch to full screen, resizes to other shapes and new device-pixel
    ratios, each the frame right after it: the whole picture and its bars,
    not only where the cards passed."""
    changes = (("full screen", lambda: gesture(driver, "document.getElementById('stage').requestFullscreen()")),
               ("a resize to 1920x800", lambda: viewport(driver, 1920, 800, 1)),
               ("a device-pixel ratio of 1.5 at 1024x640", lambda: viewport(driver, 1024, 640, 1.5)),
               ("a ratio of 1.25 at 1280x1024", lambda: viewport(driver, 1280, 1024, 1.25)))
    first = 300
    pictures = captured(capture_tool, work, range(first, first + len(changes) + 1), KEYS[:1])
    open_page(driver, base, "?fps=60", None, None, None)
    # Started by a script, which full screen refuses: the page runs in the
    # window until it is given full screen.
    driver.execute_script("document.getElementById('start-button').click()")
    if not step_to(driver, KEYS[0][0]):
        return fail("the program did not start on the virtual clock (%r)" % state(driver)["status"])
    press(driver, KEYS[0][1])
    if not step_to(driver, first):
        return fail("the program ended before frame %d" % first)
    shows(driver, pictures[first], work, "motion-%d" % first)
    sizes = [state(driver)["canvas"]]
    for frame, (name, change) in enumerate(changes, first + 1):
        change()
        end = time.time() + 5
        while not layout_pending(driver) and time.time() < end:
            time.sleep(0.05)
        if not check(step(driver, 1) == frame, "after %s the program draws on" % name):
            break
        shows(driver, pictures[frame], work, "after %s" % name)
        sizes.append(state(driver)["canvas"])
    # Only a canvas of a new size starts blank: otherwise nothing is shown.
    check(all(a != b for a, b in zip(sizes, sizes[1:])), "each change gave the canvas a new size %s" % sizes)
    check(state(driver)["fullscreen"], "the page stayed in full screen")
    press(driver, Keys.ESCAPE)
    step(driver, 1)
    wait_for(driver, lambda s: not s["running"])


def panel_in(shot):
    """(rate, total, width, height) of the 800x600 picture's panel on a
    screenshot, or None."""
    return read_panel(shot.sampled(picture_rect(800, 600, shot.width, shot.height), 800, 600), 800, 600)


def real_clock(driver, base, capture_tool, work):
    """The real clock on a 1000x600 screen: pacing, the picture after motion,
    4:3, the pointer hidden."""
    open_page(driver, base, "", 1000, 600, 1)
    start(driver)
    s = wait_for(driver, lambda s: s["flips"] >= 2)
    check(s["running"] and s["flips"] >= 2, "the program runs on the browser's frames (%d flips)" % s["flips"])
    check(s["fullscreen"], "the button put the program in full screen")
    cursor = driver.execute_script("return getComputedStyle(document.getElementById('screen')).cursor")
    check(cursor == "none", "the pointer is hidden over the program (cursor: %s)" % cursor)

    press(driver, "b")
    time.sleep(2.5)  # the panel's rate is the count of the last whole second
    # The browser's own refresh, counted beside the program.
    driver.execute_script("window.rafTimes = [];"
                          "(function tick(t) { rafTimes.push(t); requestAnimationFrame(tick); })(performance.now())")
    time.sleep(3)
    raf = driver.execute_script("return rafTimes")

    path = os.path.join(work, "panel-style1.png")
    shot = screenshot(driver, path)
    read = panel_in(shot)
    if check(read is not None, "B shows the counter panel (see %s)" % path):
        fps, total, width, height = read
        check((width, height) == (800, 600), "the panel says 800x600 (%dx%d)" % (width, height))
        # One frame per refresh. A busy machine makes the refresh uneven, so
        # the panel's second is set beside every second of refreshes counted.
        counts = [sum(1 for u in raf if t <= u < t + 1000) for t in raf if t + 1000 <= raf[-1]]
        low, high = min(counts), max(counts)
        check(low - 3 <= fps <= high + 3, "the panel's frame rate is near the browser's refresh "
              "(%d, refreshes a second %d to %d)" % (fps, low, high))
        # The cards move a step a frame, but turn with the clock: the
        # capture's frame of the same total has them in the same places,
        # not the same pictures. Bars and background as the capture has them.
        rect = picture_rect(800, 600, shot.width, shot.height)
        want = captured(capture_tool, work, [total], KEYS[:1])[total]
        laid_out = on_screen(want, shot.width, shot.height)
        bars = differing(shot, laid_out) - differing(shot, laid_out, rect)
        same, text = same_background(shot.sampled(rect, 800, 600), want, 800, 600)
        check(same and bars == 0, "after %d frames on the real clock the screen is the capture's frame %d but for "
              "the cards and counters: %s; %d bar pixels differ" % (total, total, text, bars))

    # Without the focus the program draws nothing and only polls: the page
    # must stay responsive all the same.
    first, idle, again = flips_while(driver, lambda: driver.execute_script("window.dispatchEvent(new Event('blur'))"),
                                     lambda: driver.execute_script("window.dispatchEvent(new Event('focus'))"))
    check(idle == first and again["flips"] > idle,
          "frames stop while the page has no focus and go on when it comes back (%d, %d, %d)"
          % (first, idle, again["flips"]))

    # Alt with a key is a system key, which the program leaves alone.
    ActionChains(driver).key_down(Keys.ALT).send_keys("1").key_up(Keys.ALT).perform()
    frames_later(driver, 10)
    path = os.path.join(work, "panel-alt1.png")
    read = panel_in(screenshot(driver, path))
    check(read is not None and read[2:] == (800, 600), "Alt+1 leaves the mode at 800x600 (panel %s)" % (read,))

    press(driver, "1")
    frames_later(driver, 10)
    got, _ = canvas(driver)
    # 320x200 fills a 4:3 area, 800x600 of the 1000x600 canvas; its own
    # 16:10 shape would be 960x600. Style 1 has a white frame at its edges.
    white = (255, 255, 255)
    edges = [got.at(x, 300) for x in (99, 100, 899, 900)]
    check(edges == [(0, 0, 0), white, white, (0, 0, 0)],
          "mode 1 keeps 4:3: the picture spans x 100 to 899 of 1000 (edge pixels %s)" % edges)
    press(driver, Keys.ESCAPE)
    wait_for(driver, lambda s: not s["running"])


def hidden_share(driver, base):
    """Behind another tab the program is inactive: its process's share of a
    core, set beside a busy loop's in the same seconds, is a small part of
    it. The page runs in its window (full screen would end with the tab)."""
    open_page(driver, base, "", 1000, 600, 1)
    driver.execute_script("document.getElementById('start-button').click()")
    if not wait_for(driver, lambda s: s["flips"] >= 3)["running"]:
        return fail("the program did not start (%r)" % state(driver)["status"])
    press(driver, "b")
    time.sleep(1)
    page = renderer_of_page(driver, 1)
    if page is None:
        return fail("no renderer process found in the browser")
    with busy_loop() as spinner:
        groups = {"page": lambda: [page], "browser": lambda: browser_pids(driver), "busy loop": lambda: [spinner]}
        windows = [("drawing", shares_of_a_core(groups, 2))]
        with other_tab(driver):
            time.sleep(2)
            windows += [("hidden", shares_of_a_core(groups, 2)) for _ in range(3)]
    for name, shares in windows:
        print("  %s: the page's process uses %.1f %% of a core (the whole browser %.1f %%), a busy loop %.1f %% in "
              "the same seconds" % (name, 100 * shares["page"], 100 * shares["browser"], 100 * shares["busy loop"]),
              flush=True)
    # The middle of three: a sleeping page wakes now and then, a spinning one
    # spins all the time.
    ratios = sorted(shares["page"] / max(shares["busy loop"], 1e-3) for name, shares in windows[1:])
    check(ratios[1] < 0.25, "hidden, the page's process uses under a quarter of a busy loop's share of a core "
          "(%s of it in three spans of two seconds)" % ", ".join("%.2f" % r for r in ratios))
    s = frames_later(driver, 3)
    check(s["running"], "shown again, it draws on (%r)" % s["status"])
    press(driver, Keys.ESCAPE)
    wait_for(driver, lambda s: not s["running"])


def endings(driver, base):
    """Esc, Space and a mouse jump each end it; a one-pixel step does not;
    it starts again each time."""
    open_page(driver, base, "", 800, 600, 1)
    for name in ("Esc", "Space", "leaving full screen", "a mouse jump"):
        if name == "a mouse jump":
            # Started from the keyboard with the pointer parked where the
            # steps begin, so that whatever the browser makes of a pointer
            # left over the page, the first motion the program sees is here.
            mouse_to(driver, 400, 300)
            driver.execute_script("document.getElementById('start-button').focus()")
            press(driver, Keys.ENTER)  # Enter
        else:
            start(driver)
        s = wait_for(driver, lambda s: s["flips"] >= 3)
        if not check(s["running"] and not s["startShown"], "the program started again before %s" % name):
            continue
        if name == "Esc":
            press(driver, Keys.ESCAPE)
        elif name == "Space":
            press(driver, " ")
        elif name == "leaving full screen":
            check(s["fullscreen"], "the program runs in full screen")
            driver.execute_script("document.exitFullscreen()")
        else:
            mouse_to(driver, 400, 300)  # the first message only records the place
            frames_later(driver, 5)
            mouse_to(driver, 401, 301)
            flips = state(driver)["flips"]
            s = frames_later(driver, 10)
            check(s["running"] and s["flips"] >= flips + 10, "a one-pixel step does not end it")
            mouse_to(driver, 404, 301)
        s = wait_for(driver, lambda s: not s["running"] and s["startShown"])
        check(not s["running"] and s["startShown"] and "ended" in s["status"],
              "%s ends it and brings back the start view (%r)" % (name, s["status"]))
        # Leaving full screen completes after the page has returned.
        s = wait_for(driver, lambda s: not s["fullscreen"], seconds=5)
        check(not s["fullscreen"], "after %s the page has left full screen" % name)


def csp_refused(driver, where):
    refused = driver.execute_script("return window.cspRefused")
    check(refused == [], "the page's policy refused nothing %s %s" % (where, refused or ""))


def pointer_steps(driver, base):
    """One CSS pixel never ends it, at fractional device-pixel ratios and in
    a window smaller than the mode (1024x768 shown 800x600), across a mode
    key; a jump of a few CSS pixels does."""
    cases = [("800x600 in an 800x600 window at 125 %", 800, 600, 1.25, None),
             ("1024x768 in a 960x640 window at 150 %", 960, 640, 1.5, "7"),
             ("1024x768 in a 900x600 window", 900, 600, 1, "7")]
    for name, width, height, scale, key in cases:
        open_page(driver, base, "", width, height, scale)
        x, y = width // 2 - 60, height // 2 - 60
        if not start_by_keyboard(driver, x, y):
            continue
        mouse_to(driver, x, y)  # the first motion only records the place
        frames_later(driver, 3)
        alive = steps(driver, x, y, 1, 0, 40)
        if key:
            # The picture changes under the pointer: steps go on from the
            # pixel the program saw last.
            press(driver, key)
            frames_later(driver, 5)
        alive = alive and steps(driver, x + 40, y, 0, 1, 60) and steps(driver, x + 40, y + 60, 1, 1, 60)
        check(alive, "%s: 160 one-CSS-pixel steps do not end it" % name)
        mouse_to(driver, x + 100 + 4, y + 120)
        s = wait_for(driver, lambda s: not s["running"])
        check(not s["running"] and "mouse" in s["status"], "%s: a jump of 4 CSS pixels ends it (%r)"
              % (name, s["status"]))
        csp_refused(driver, "while it ran")


def hand_rates(driver, base):
    """A fast hand ends it within a second: 8 one-CSS-pixel moves in every
    frame (a 500 Hz mouse); a slow one does not: a one-CSS-pixel move every
    third frame, 40 of them; then a jump ends it. At device-pixel ratios 1
    and 1.5."""
    for name, width, height, scale in (("ratio 1", 800, 600, 1), ("ratio 1.5", 960, 640, 1.5)):
        for fast in (True, False):
            open_page(driver, base, "", width, height, scale)
            x, y = 100, height // 2
            if not start_by_keyboard(driver, x, y):
                continue
            mouse_to(driver, x, y)  # the first motion only records the place
            frames_later(driver, 3)
            if fast:
                running, ms = hand(driver, x, y, 8, 1, 480)
                s = wait_for(driver, lambda s: not s["running"], seconds=1)
                check(not running and ms < 1000 and "mouse" in s["status"],
                      "%s: 8 one-CSS-pixel moves a frame end it within a second (%s after %.0f ms, %r)"
                      % (name, "running" if running else "ended", ms, s["status"]))
            else:
                running, ms = hand(driver, x, y, 1, 3, 40)
                running = running and frames_later(driver, 5)["running"]
                if check(running, "%s: 40 one-CSS-pixel moves three frames apart leave it running (%.0f ms)"
                         % (name, ms)):
                    mouse_to(driver, x + 40 + 4, y)
                    s = wait_for(driver, lambda s: not s["running"])
                    check(not s["running"] and "mouse" in s["status"],
                          "%s: then a jump of 4 CSS pixels ends it (%r)" % (name, s["status"]))


def smaller_mode(driver, base):
    """A switch to 320x200: the program keeps the pixel it saw last, clamped
    into the new picture, as the other back ends warp the cursor there. A
    pointer within the new picture goes on stepping; for one beyond it the
    program's next mouse message comes from that edge pixel, far from the
    last, and ends it, as the cursor moved by the switch does on Windows."""
    for name, x, y, ends in (("inside 320x200", 200, 100, False), ("beyond 320x200", 850, 500, True)):
        open_page(driver, base, "", 1000, 600, 1)
        if not start_by_keyboard(driver, x, y):
            continue
        mouse_to(driver, x, y)
        frames_later(driver, 3)
        alive = steps(driver, x, y, 1, 0, 5)
        press(driver, "1")
        frames_later(driver, 5)
        # Back into the picture where it was beyond it.
        alive = alive and steps(driver, x + 5, y, -1 if ends else 0, 0 if ends else 1, 3 if ends else 20)
        if ends:
            s = wait_for(driver, lambda s: not s["running"], seconds=5)
            check(not s["running"] and "mouse" in s["status"],
                  "a pointer %s after mode key 1: its first move back ends it (%r)" % (name, s["status"]))
        else:
            check(alive, "a pointer %s after mode key 1: one-pixel steps go on from its pixel" % name)
            press(driver, Keys.ESCAPE)
            wait_for(driver, lambda s: not s["running"])


def layout_between_steps(driver, base):
    """The canvas resized, moved under a still pointer (as entering full
    screen moves the viewport by the toolbar's height), or given a new
    device-pixel ratio between two one-pixel steps: no jump."""
    open_page(driver, base, "", 1000, 600, 1)
    if not start_by_keyboard(driver, 400, 300):
        return
    mouse_to(driver, 400, 300)
    frames_later(driver, 3)
    mouse_to(driver, 401, 300)
    unmoved = "const c = document.getElementById('screen'); c.style.marginTop = c.style.height = ''"
    for x, (name, change, size) in enumerate((
            ("a viewport resize", lambda: viewport(driver, 900, 540, 1), [900, 540]),
            # Full screen fixes the stage's place; the canvas moves inside it.
            ("the canvas moved 87 pixels under the pointer", lambda: driver.execute_script(
                "const c = document.getElementById('screen');"
                "c.style.marginTop = '87px'; c.style.height = 'calc(100% - 87px)'"), [900, 453]),
            # The window moved to a monitor at 150 %.
            ("a new device-pixel ratio", lambda: driver.execute_script(unmoved) or viewport(driver, 900, 540, 1.5),
             [1350, 810])), 402):
        change()
        wait_for(driver, lambda s: s["canvas"] == size or not s["running"])
        mouse_to(driver, x, 300)
        s = frames_later(driver, 5)
        check(s["running"] and s["canvas"] == size, "%s between two one-pixel steps does not end it (%s, canvas %s)"
              % (name, "running" if s["running"] else s["status"], s["canvas"]))
    mouse_to(driver, 407, 300)
    s = wait_for(driver, lambda s: not s["running"])
    check(not s["running"] and "mouse" in s["status"], "then a jump ends it (%r)" % s["status"])


def focus_loss(driver, base):
    """Alt held while the page lost the focus is let go: Esc after it is
    Esc, not a system key."""
    open_page(driver, base, "", 800, 600, 1)
    start(driver)
    wait_for(driver, lambda s: s["flips"] >= 3)
    ActionChains(driver).key_down(Keys.ALT).perform()
    driver.execute_script("window.dispatchEvent(new Event('blur'))")
    driver.execute_script("window.dispatchEvent(new Event('focus'))")
    frames_later(driver, 3)
    press(driver, Keys.ESCAPE)
    s = wait_for(driver, lambda s: not s["running"], seconds=5)
    check(not s["running"] and "Esc" in s["status"],
          "Alt held while the focus was lost does not stay down: Esc then ends it (%r)" % s["status"])
    ActionChains(driver).key_up(Keys.ALT).perform()


def hidden_page(driver, base):
    """A hidden page gets no animation frames: the program stops drawing
    and must not wait in a flip for one, so Esc still ends it; shown again,
    it draws on."""
    open_page(driver, base, "", 800, 600, 1)
    start(driver)
    wait_for(driver, lambda s: s["flips"] >= 3)
    hide = """
        window.shownRaf = window.shownRaf || window.requestAnimationFrame;
        window.requestAnimationFrame = () => 0;
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        document.dispatchEvent(new Event('visibilitychange'));"""
    first, idle, again = flips_while(driver, lambda: driver.execute_script(hide), lambda: driver.execute_script("""
        window.requestAnimationFrame = window.shownRaf;
        delete document.hidden;
        document.dispatchEvent(new Event('visibilitychange'));"""))
    check(idle == first and again["running"] and again["flips"] > idle,
          "frames stop while the page is hidden and go on when it is shown (%d, %d, %d)"
          % (first, idle, again["flips"]))
    driver.execute_script(hide)
    time.sleep(0.3)
    press(driver, Keys.ESCAPE)
    s = wait_for(driver, lambda s: not s["running"], seconds=5)
    check(not s["running"] and "Esc" in s["status"], "a hidden page does not hold it in a flip (%r)" % s["status"])


def sharp(shot, picture, width, height):
    """Pixels of a screenshot of the picture shown width x height device
    pixels (from its top left corner; rows below the fold may be missing)
    whose colour is none of the picture's pixels around the one under their
    centre: what smoothing makes. The edge pixels are left out (the picture
    may start on a fraction of a device pixel)."""
    pw, ph = picture.width, picture.height
    wrong = []
    for y in range(1, min(height, shot.height) - 1):
        py = (2 * y + 1) * ph // (2 * height)
        near_rows = [picture.row(r) for r in (py - 1, py, py + 1) if 0 <= r < ph]
        line = shot.row(y)
        for x in range(1, min(width, shot.width) - 1):
            px = (2 * x + 1) * pw // (2 * width)
            colour = line[3 * x:3 * x + 3]
            if not any(r[3 * c:3 * c + 3] == colour for r in near_rows for c in (px - 1, px, px + 1) if 0 <= c < pw):
                wrong.append((x, y))
    return wrong


def start_view(driver, base, folder, work):
    """At a laptop's, a desktop's, a high-density laptop's and a phone's
    size: the Start button in view without scrolling, the picture sharp and,
    where the window is wide, whole in view (a short window too); on the
    phone (touch) a tap after Start ends it."""
    picture = Image.read(os.path.join(folder, "velkaro-800x600.png"))
    for name, width, height, scale, mobile in (("1280x720", 1280, 720, 1, False),
                                               ("a 1366x768 laptop's window under a taskbar and the browser's bars",
                                                1366, 600, 1, False),
                                               ("1920x1080", 1920, 1080, 1, False),
                                               ("1920x1080 at 125 %", 1536, 864, 1.25, False),
                                               ("a narrow 360x640 window", 360, 640, 1, False),
                                               ("a 390x844 phone", 390, 844, 3, True)):
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})
        open_page(driver, base, "", width, height, scale, mobile)
        view = driver.execute_script("""
            const b = document.getElementById('start-button').getBoundingClientRect();
            const p = document.getElementById('preview').getBoundingClientRect();
            return {button: [b.left, b.top, b.right, b.bottom], picture: [p.left, p.top, p.width, p.height],
                    inner: [innerWidth, innerHeight], scrollY: scrollY, complete: document.getElementById('preview').complete,
                    text: document.body.innerText};""")
        b, (iw, ih) = view["button"], view["inner"]
        check(b[0] >= 0 and b[1] >= 0 and b[2] <= iw and b[3] <= ih,
              "%s: the Start button is in view without scrolling (at %s in %dx%d)"
              % (name, [round(v) for v in b], iw, ih))
        check("keys need a keyboard" in view["text"], "%s: the page says that the keys need a keyboard" % name)
        if width >= 1280:
            p = view["picture"]
            check(p[1] >= 0 and p[1] + p[3] <= ih and p[0] + p[2] <= iw and p[2] >= 400,
                  "%s: the whole picture is in view too, %dx%d (at %d,%d in %dx%d)"
                  % (name, p[2], p[3], p[0], p[1], iw, ih))
        # The picture's part in view, as the screen shows it, in device pixels.
        left, top, w, h = view["picture"]
        h = min(h, ih - top)
        path = os.path.join(work, "start-view-%dx%d.png" % (width, height))
        got = screenshot(driver, path, (left, top, w, h))
        full_w, full_h = round(view["picture"][2] * scale), round(view["picture"][3] * scale)
        wrong = sharp(got, picture, full_w, full_h) if view["complete"] else None
        check(wrong == [], "%s: the picture (%dx%d device pixels) is sharp: %s pixels of mixed colours%s (see %s)"
              % (name, full_w, full_h, "no" if wrong == [] else len(wrong) if wrong else "not loaded,",
                 " from %s" % (wrong[:3],) if wrong else "", path))
        if mobile:
            start(driver)
            s = wait_for(driver, lambda s: s["flips"] >= 3)
            if check(s["running"], "%s: the program started" % name):
                for kind, points in (("touchStart", [{"x": width / 2, "y": height / 2}]), ("touchEnd", [])):
                    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
                s = wait_for(driver, lambda s: not s["running"])
                check(not s["running"] and "tapped" in s["status"],
                      "%s: a tap ends it (%r)" % (name, s["status"]))
        csp_refused(driver, "at " + name)
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def policy_refuses_strangers(driver):
    """The policy is in force: a script written into the page is refused."""
    driver.execute_script("""
        const s = document.createElement('script');
        s.textContent = 'window.stranger = 1';
        document.body.append(s);""")
    time.sleep(0.2)
    refused = driver.execute_script("return [window.stranger === undefined, window.cspRefused]")
    check(refused[0] and any(r.startswith("script-src") for r in refused[1]),
          "the page's policy refuses a script that is not its own file (%s)" % refused[1])


def fatal_message(driver, base):
    open_page(driver, base, "?fault=SetDisplayMode", 800, 600, 1)
    start(driver)
    end = time.time() + 10
    while not driver.execute_script("return document.getElementById('box').open") and time.time() < end:
        time.sleep(0.05)
    text = driver.execute_script("return [document.getElementById('box-caption').textContent,"
                                 "document.getElementById('box-text').textContent]")
    check(text == ["Velkaro", "Программа прервана\nОшибка в SetDisplayMode"],
          "a failed bring-up shows the Russian message in a dialog (%r)" % text)
    driver.find_element("css selector", "#box button").click()
    s = wait_for(driver, lambda s: not s["running"] and s["startShown"])
    check(s["startShown"] and "could not" in s["status"], "closing the message ends it (%r)" % s["status"])


# A module that compiles and does not instantiate: it imports a function
# the program's imports lack.
UNLINKABLE = (b"\0asm\1\0\0\0" b"\1\4\1\x60\0\0"
              b"\2\x17\1\3env\x0fvelkaro_missing\0\0")


def load_failures(driver, folder, work):
    """A page whose velkaro.wasm is a broken file, then a module that does
    not instantiate: each time a message on the start view and the button
    back; Start works again once the good file is served."""
    served = os.path.join(work, "served")
    shutil.rmtree(served, ignore_errors=True)
    shutil.copytree(folder, served)
    wasm = os.path.join(served, "velkaro.wasm")
    with open(wasm, "wb") as f:
        f.write(b"not a module")
    with server(served, work, "served-server") as base:
        open_page(driver, base, "", 800, 600, 1)
        for name, contents in (("a broken file, at load", None), ("a broken file, at Start", b"still not one"),
                               ("a module that does not instantiate", UNLINKABLE)):
            before = state(driver)["status"] if contents else ""
            if contents:
                with open(wasm, "wb") as f:
                    f.write(contents)
                start(driver)
            # A busy machine may take a while to fetch and compile the file.
            s = wait_for(driver, lambda s: "could not be" in s["status"] and s["status"] != before and s["startShown"],
                         seconds=30)
            page = driver.execute_script("""return [document.getElementById('start-button').disabled,
                document.getElementById('stage').hidden, !!document.fullscreenElement]""")
            check("could not be" in s["status"] and s["status"] != before and s["startShown"] and
                  page == [False, True, False] and not s["running"], "%s: the start view says so and Start is back (%r, button disabled, stage "
                  "hidden, full screen: %s)" % (name, s["status"], page))
        shutil.copy(os.path.join(folder, "velkaro.wasm"), wasm)
        start(driver)
        s = wait_for(driver, lambda s: s["flips"] >= 3)
        check(s["running"] and not s["startShown"] and s["status"] == "",
              "with the good file served Start runs the program (%d flips)" % s["flips"])
        press(driver, Keys.ESCAPE)
        s = wait_for(driver, lambda s: not s["running"] and s["startShown"])
        check("ended" in s["status"], "and Esc ends it as always (%r)" % s["status"])
        unhandled = driver.execute_script("return window.unhandled")
        uncaught = [e["message"] for e in driver.get_log("browser") if "Uncaught" in e["message"]]
        check(unhandled == [] and not uncaught, "no error is left unhandled %s" % ((unhandled or []) + uncaught))


def repeated_starts(driver, base):
    """Ten starts and ends in a row: the page's WebAssembly memory stays what
    one run needs."""
    open_page(driver, base, "", 800, 600, 1)
    after = {}
    for run in range(1, 11):
        start(driver)
        s = wait_for(driver, lambda s: s["flips"] >= 3)
        if not s["running"]:
            return fail("start %d did not run the program (%r)" % (run, s["status"]))
        press(driver, Keys.ESCAPE)
        wait_for(driver, lambda s: not s["running"] and s["startShown"])
        if run in (1, 2, 10):
            after[run] = wasm_memory(driver)
            heap = driver.execute_cdp_cmd("Runtime.getHeapUsage", {})
            print("  after start %d: %d WebAssembly memories, %.1f MB; JavaScript heap %.1f MB"
                  % (run, after[run][0], after[run][1] / 1e6, heap["usedSize"] / 1e6))
    check(after[10][0] <= 1 and after[10][1] <= after[1][1] and after[2][1] <= after[1][1],
          "after ten starts the page holds one run's WebAssembly memory (%d, %.1f MB; one run: %.1f MB)"
          % (after[10][0], after[10][1] / 1e6, after[1][1] / 1e6))


def requests_stay_home(driver, base):
    urls = set()
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.add(message["params"]["request"]["url"])
    outside = sorted(u for u in urls if not u.startswith(base) and not u.startswith("data:"))
    check(urls and not outside, "%d addresses requested, none outside %s %s" % (len(urls), base, outside or ""))
    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, "the console shows no error %s" % (errors or ""))


def main():
    args = sys.argv[1:]
    if len(args) != 3:
        print(__doc__)
        return 2
    folder, capture_tool, work = (os.path.abspath(a) for a in args)
    missing = tools_missing()
    if missing:
        print("web_e2e: %s; skipped" % missing)
        return 77
    os.makedirs(work, exist_ok=True)
    with browser(folder, work) as (driver, base):
        first_frames(driver, base, capture_tool, work)
        motion_and_new_layouts(driver, base, capture_tool, work)
        real_clock(driver, base, capture_tool, work)
        hidden_share(driver, base)
        endings(driver, base)
        pointer_steps(driver, base)
        hand_rates(driver, base)
        smaller_mode(driver, base)
        layout_between_steps(driver, base)
        focus_loss(driver, base)
        hidden_page(driver, base)
        start_view(driver, base, folder, work)
        fatal_message(driver, base)
        requests_stay_home(driver, base)
        policy_refuses_strangers(driver)
        # After the console's check: these log the failures they cause.
        load_failures(driver, folder, work)
        repeated_starts(driver, base)
    return finish("web_e2e")


if __name__ == "__main__":
    sys.exit(main())
