# Sourced by the end-to-end scripts: what each of them does first, and the
# tally of its checks. Sourcing it turns on `set -u`.
#   e2e_start <count> <usage> "$@"  exits with 2 and the usage unless there are
#                                   <count> arguments; the last is the work folder,
#                                   made empty (with run/ inside) as WORK
#   need_tools <Debian packages> <tool>...   a failed check and exit 1 when a tool is missing
#   pass <text>, fail <text>        one check
#   finish                          exit 1 when any check failed, else 0
set -u
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

e2e_start() {
    local count=$1 usage=$2
    shift 2
    if [ $# -ne "$count" ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
    WORK=$(realpath -m "${!#}")
    rm -rf "$WORK"
    mkdir -p "$WORK/run"
}

need_tools() {
    local packages=$1 tool
    shift
    for tool; do
        if ! command -v "$tool" >/dev/null; then
            fail "$tool is not installed (Debian: $packages)"
            exit 1
        fi
    done
}
