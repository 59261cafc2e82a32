#!/usr/bin/python3
"""The web page: the folder's size, button to first frame and the main
thread's busy time per frame in headless Chromium.

  tools/bench/web.py <work folder> <build folder>

Builds the page (tools/build-web.sh) into <work>/web/build-web and the
capture tools in the build folder, runs tests/e2e/web_e2e.py --figures and
writes <work>/figures/web.json. Needs emscripten, chromium, chromium-driver
and python3-selenium; says so when something is missing. Figures are
printed and set beside their targets, never judged by failing.
"""
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: web.py <work folder> <build folder>")
    work, build = (os.path.abspath(a) for a in sys.argv[1:3])
    raw = os.path.join(work, "web")
    os.makedirs(raw, exist_ok=True)
    os.makedirs(os.path.join(work, "figures"), exist_ok=True)
    section = {
        "title": "The web page in headless Chromium",
        "intro": ("The unchanged program as WebAssembly (`tools/build-web.sh`, Debian's emscripten) "
                  "over the web back end, in Debian's headless Chromium on this machine, served from "
                  "127.0.0.1. The button-to-first-frame time runs from the click to the animation frame "
                  "that shows the first picture (the module is compiled while the start view is read; "
                  "each start makes a new instance), the median of seven starts. Busy time is Chromium's "
                  "`TaskDuration` (the main thread's tasks, drawing included) over three seconds of "
                  "style 1 with the panel at 800x600 on an 800x600 screen, divided by the frames drawn."),
        "rows": [],
        "notes": [],
    }
    figures_file = os.path.join(raw, "figures.json")

    def run(command, log):
        with open(os.path.join(raw, log), "w") as out:
            return subprocess.call(command, stdout=out, stderr=subprocess.STDOUT, cwd=raw)

    folder = os.path.join(raw, "build-web")
    if run(["bash", os.path.join(ROOT, "tools", "build-web.sh"), folder], "build-web.log") != 0:
        section["notes"].append("The page did not build (see bench-work/web/build-web.log).")
    elif run(["cmake", "--build", build, "-j2", "--target", "velkaro-capture", "velkaro-panel"],
             "tools.log") != 0:
        section["notes"].append("The capture tools did not build (see bench-work/web/tools.log).")
    else:
        if os.path.exists(figures_file):
            os.remove(figures_file)
        code = run(["/usr/bin/python3", os.path.join(ROOT, "tests", "e2e", "web_e2e.py"), "--figures",
                    figures_file, folder, os.path.join(build, "velkaro-capture"),
                    os.path.join(build, "velkaro-panel"), os.path.join(raw, "run")], "web_e2e.log")
        if code == 77:
            section["notes"].append("Chromium, its driver or Selenium is missing: nothing measured.")
        elif code != 0:
            section["notes"].append("Some checks of the run failed (see bench-work/web/web_e2e.log).")
    if os.path.exists(figures_file):
        f = json.load(open(figures_file))
        kb = f["gzip_bytes"] / 1024
        section["rows"].append({"figure": "The page's folder, every file gzip-compressed (-9)",
                                "value": "%.1f KB" % kb, "target": "≤ 300 KB", "met": kb <= 300})
        starts = f.get("startups")
        if starts:
            shown = statistics.median(starts["shown_ms"])
            section["rows"].append({"figure": "Button to first frame shown (median of %d)" % len(starts["shown_ms"]),
                                    "value": "%.0f ms" % shown, "target": "≤ 100 ms", "met": shown <= 100})
            section["rows"].append({"figure": "Button to first picture in the canvas (median)",
                                    "value": "%.0f ms" % statistics.median(starts["canvas_ms"]),
                                    "target": "", "met": None})
            section["notes"].append("Each start, ms to the frame shown: " +
                                    ", ".join("%.0f" % t for t in starts["shown_ms"]) + ".")
        if "busy_ms_per_frame" in f:
            section["rows"].append({"figure": "Main thread busy per frame (all tasks)",
                                    "value": "%.2f ms" % f["busy_ms_per_frame"], "target": "", "met": None})
            section["rows"].append({"figure": "Script per frame (the program and the page)",
                                    "value": "%.3f ms" % f["script_ms_per_frame"], "target": "", "met": None})
            section["rows"].append({"figure": "Frames a second (paced by the browser's refresh)",
                                    "value": "%.1f" % f["frames_per_second"], "target": "", "met": None})
    with open(os.path.join(work, "figures", "web.json"), "w") as out:
        json.dump(section, out, indent=1, ensure_ascii=False)
        out.write("\n")
    for row in section["rows"]:
        print("%s: %s %s" % (row["figure"], row["value"], row["target"]))


if __name__ == "__main__":
    main()
