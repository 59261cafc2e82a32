# Sourced by every script that needs an X server (tests, benchmarks).
#   xvfb_start <WxH or WxHxD> <pid variable> <display variable> <log file> [runner...]
# Starts Xvfb with one screen of that size on a display number the server
# picks itself (-displayfd), so runs side by side never share one, and with
# -noreset, so the pointer stays where a test put it when the last client
# leaves. An optional runner (for example `setpriv ...`) starts the server.
# Sets the pid variable at once and the display variable (":N") once the
# server answers; returns 1, with the server ended and the pid variable
# emptied, when it does not within 10 s. End it with stop_pid (stop_pid.sh)
# by its PID.
xvfb_start() {
    local size=$1 pidvar=$2 displayvar=$3 log=$4
    shift 4
    case $size in *x*x*) ;; *) size="${size}x24" ;; esac
    x_server_start "$pidvar" "$displayvar" "$log" "$@" Xvfb -displayfd 9 -screen 0 "$size" -nolisten tcp -noreset
}

# Starts an X server command that writes its display number to file
# descriptor 9 (-displayfd 9), with the same variables and results as
# xvfb_start.
x_server_start() { # <pid variable> <display variable> <log file> <command...>
    local pidvar=$1 displayvar=$2 log=$3 fdfile
    shift 3
    fdfile=$(mktemp)
    "$@" 9>"$fdfile" >"$log" 2>&1 &
    local pid=$!
    printf -v "$pidvar" %s "$pid"
    local i number
    for i in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        number=$(head -n1 "$fdfile" 2>/dev/null | tr -d '[:space:]')
        if [ -n "$number" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
            printf -v "$displayvar" ":%s" "$number"
            rm -f "$fdfile"
            return 0
        fi
        sleep 0.1
    done
    rm -f "$fdfile"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf -v "$pidvar" %s ""
    return 1
}
