# Sourced by tests that need two monitors. Xvfb has one output, and Wine
# does not see RandR 1.5 monitors made on it; it does list the outputs of
# Xorg's dummy driver, which are real RandR CRTCs. Needs root (Xorg) and
# Debian's xserver-xorg-core, xserver-xorg-video-dummy and x11-xserver-utils.
#   xorg_two_monitors_start <pid variable> <display variable> <log file>
# One X screen, 1824x768: the primary monitor, 1024x768, at +800+0, and
# another, 800x600, left of it at +0+0 (at -800,0 in Windows' coordinates,
# where the primary's corner is 0,0). Sets the variables as xvfb_start does
# (xvfb.sh, sourced first); the server's files go beside the log.
xorg_two_monitors_start() {
    local pidvar=$1 displayvar=$2 log=$3 dir
    dir=$(dirname "$log")/xorg
    mkdir -p "$dir/conf.d"
    cat >"$dir/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "DontVTSwitch" "true"
    Option "AllowMouseOpenFail" "true"
    Option "AutoAddDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600"
        Virtual 1824 768
    EndSubSection
EndSection
EOF
    x_server_start "$pidvar" "$displayvar" "$log" Xorg -displayfd 9 -config "$dir/xorg.conf" \
        -configdir "$dir/conf.d" -logfile "$dir/xorg.log" -nolisten tcp -noreset -novtswitch -sharevts || return 1
    local display=${!displayvar}
    if DISPLAY=$display xrandr --addmode DUMMY1 800x600 &&
        DISPLAY=$display xrandr --output DUMMY1 --mode 800x600 --left-of DUMMY0 &&
        [ "$(DISPLAY=$display xrandr --listmonitors | head -n1)" = "Monitors: 2" ]; then
        return 0
    fi
    stop_pid "${!pidvar}"
    printf -v "$pidvar" %s ""
    return 1
}
