#!/usr/bin/env bash
# Runs the benchmarks and writes docs/benchmarks.md:
#   tools/bench.sh [build folder, default build-bench] [report, default docs/benchmarks.md] [section...]
# Configures a Release build in the build folder, runs every section script
# in tools/bench/ (or only the sections named, keeping the others' last
# figures), each as `<script> <work folder> <build folder>`, and renders the
# figure files they leave (<work>/figures/<section>.json) with
# tools/bench_report.py. The sections need Google Benchmark and valgrind; the
# screen sections Xvfb, xdotool and ImageMagick, Wine's also wine and
# mingw-w64, the hacks' xscreensaver-data. What cannot run is reported as
# such. Figures are printed, never judged: nothing here fails because
# something is slow.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
report=${2:-$root/docs/benchmarks.md}
[ $# -gt 2 ] && shift 2 || set --
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
case "$report" in /*) ;; *) report="$PWD/$report" ;; esac
work="$build/bench-work"
log() { echo "bench: $*" >&2; }

mkdir -p "$work/figures"
started=$(date +%s)
load=$(cut -d' ' -f1 /proc/loadavg)
log "configuring a Release build in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 || {
    log "cmake failed, see $work/configure.log"; exit 1; }

shopt -s nullglob
mapfile -t sections < <(python3 "$root/tools/bench_report.py" --order "$root"/tools/bench/*.sh "$root"/tools/bench/*.py)
if [ $# -gt 0 ]; then
    # Only sections that exist: the report records the names run again.
    for name in "$@"; do
        [ -f "$root/tools/bench/$name.sh" ] || [ -f "$root/tools/bench/$name.py" ] ||
            { log "no section $name in tools/bench (sections: ${sections[*]})"; exit 2; }
    done
    sections=("$@")
else
    rm -f "$work"/figures/*.json
fi
for name in "${sections[@]}"; do
    scripts=()
    for f in "$root/tools/bench/$name".sh "$root/tools/bench/$name".py; do [ -f "$f" ] && scripts+=("$f"); done
    if [ ${#scripts[@]} -eq 0 ]; then
        log "no section $name in tools/bench"; continue
    fi
    [ ${#scripts[@]} -gt 1 ] && log "section $name has two scripts; running ${scripts[0]##*/}"
    script=${scripts[0]}
    log "section $name"
    rm -f "$work/figures/$name.json"
    # An executable script runs by its own first line (a section may need
    # Debian's python3 rather than the first one on PATH).
    run=("$script")
    if [ ! -x "$script" ]; then
        case $script in *.py) run=(python3 "$script") ;; *) run=(bash "$script") ;; esac
    fi
    PYTHONPATH="$root/tools/bench/lib${PYTHONPATH:+:$PYTHONPATH}" "${run[@]}" "$work" "$build" 2>&1 |
        tee "$work/$name.log" >&2
    if [ ! -s "$work/figures/$name.json" ]; then
        printf '{"title": "%s", "intro": "This section left no figures (see bench-work/%s.log).", "rows": [], "notes": []}\n' \
            "$name" "$name" >"$work/figures/$name.json"
    fi
done

minutes=$(awk -v s=$(( $(date +%s) - started )) 'BEGIN { printf "%.1f", s / 60 }')
when=$(date -d "@$started" '+%Y-%m-%d %H:%M')
if [ $# -gt 0 ]; then
    echo "$when: ${sections[*]} (load $load)" >>"$work/reruns.txt"
else
    rm -f "$work/reruns.txt"
    printf '{"started": "%s", "minutes": "%s", "load": "%s", "load_end": "%s"}\n' \
        "$when" "$minutes" "$load" "$(cut -d' ' -f1 /proc/loadavg)" >"$work/run.json"
fi
python3 "$root/tools/bench_report.py" "$work" "$report" || exit 1
log "done in $minutes minutes: $report"
