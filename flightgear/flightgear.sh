#!/usr/bin/env bash
# flightgear.sh - starts and stops FlightGear for the panel's live rows.
#
#   flightgear/flightgear.sh start DIR PORT [--show] [--also-to PORT2] [--limit S]
#   flightgear/flightgear.sh stop DIR
#
# start runs FlightGear in the background with its log, its home (the
# navigation cache, built once: the first start takes a minute or two more)
# and its PID in DIR, and returns once the approach is flying: the c172p 4
# miles before runway 10 of BIKF (the airport whose scenery Debian's package
# ships) at 1400 ft and 90 kt, NAV1 on the runway's ILS (IKF 109.50, course
# 090), coupled by flightgear/approach.nas once the scenery has loaded. From
# then on it sends the panel's live rows (Protocol/panel-rows.xml) to
# udp:127.0.0.1:PORT (and PORT2) at 18 a second and takes the panel's
# requests (Protocol/panel-events.xml) on PORT + 1.
#
# Without --show it draws into a virtual display of its own (Xvfb) with
# drawing switched off (under software OpenGL one frame took over 100 s
# with it on); with --show in a window on $DISPLAY. What FlightGear needs
# here was found by trying: no session bus (DBUS_FATAL_WARNINGS=0), a runway
# its own data has (one it cannot find opens a dialog that waits for ever),
# sound left on (the marker beacons' lights need it). Every start is bounded
# (--limit, default 300 s) and says why it failed, with a picture of
# FlightGear's screen.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
FGFS=${FGFS:-/usr/games/fgfs}

fail() { echo "flightgear: $*" >&2; exit 1; }

stop() {
    local dir=$1 pid
    for f in "$dir/fgfs.pid" "$dir/xvfb.pid"; do
        [[ -s $f ]] || continue
        pid=$(cat "$f")
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 -- "-$pid" 2>/dev/null
        rm -f "$f"
    done
}

start() {
    local dir=$1 port=$2 show=0 limit=300 extra=()
    shift 2
    while (($#)); do
        case $1 in
            --show) show=1 ;;
            --also-to) extra+=("$2"); shift ;;
            --limit) limit=$2; shift ;;
            *) fail "start: unknown option $1" ;;
        esac
        shift
    done
    [[ -x $FGFS ]] || fail "FlightGear is not installed ($FGFS): ./run flightgear installs it"
    mkdir -p "$dir/home"
    stop "$dir"
    local log=$dir/home/.fgfs/fgfs.log options=()
    rm -f "$log"
    if [[ $show == 0 ]]; then
        # A display of our own, on the first free number.
        rm -f "$dir/display.txt"
        setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display.txt" 2>"$dir/xvfb.log" &
        echo $! >"$dir/xvfb.pid"
        for _ in $(seq 100); do [[ -s $dir/display.txt ]] && break; sleep 0.1; done
        [[ -s $dir/display.txt ]] || fail "the virtual display did not start: $(tail -n 3 "$dir/xvfb.log")"
        export DISPLAY=:$(cat "$dir/display.txt")
        options+=(--prop:/sim/rendering/draw-mask/terrain=false --prop:/sim/rendering/draw-mask/models=false
            --prop:/sim/rendering/draw-mask/aircraft=false --prop:/sim/rendering/draw-mask/clouds=false)
    fi
    [[ -n ${DISPLAY:-} ]] || fail "--show needs a display (DISPLAY is not set)"
    local i=0 p
    for p in "$port" "${extra[@]}"; do
        options+=("--prop:/sim/panel-live/rows-channel[$i]=generic,socket,out,18,127.0.0.1,$p,udp,panel-rows")
        i=$((i + 1))
    done
    HOME=$dir/home DBUS_FATAL_WARNINGS=0 setsid "$FGFS" \
        --aircraft=c172p --airport=BIKF --runway=10 --offset-distance=4 --altitude=1400 --vc=90 \
        --nav1=90:109.50 --timeofday=noon --geometry=800x600 \
        --disable-terrasync --disable-ai-traffic --disable-real-weather-fetch \
        --data="$here" --prop:/nasal/panel_live/file="$here/approach.nas" \
        --generic="socket,in,18,127.0.0.1,$((port + 1)),udp,panel-events" \
        "${options[@]}" >"$dir/fgfs.out" 2>&1 &
    echo $! >"$dir/fgfs.pid"
    local pid=$! started=$SECONDS
    echo "flightgear: started (pid $pid, log $log); waiting for the scenery and the autopilot (at most $limit s)" >&2
    while ((SECONDS - started < limit)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "flightgear: FlightGear ended before the approach began; the end of its log:" >&2
            tail -n 15 "$log" "$dir/fgfs.out" 2>/dev/null | grep -v 'unable to parse' >&2
            stop "$dir"
            exit 1
        fi
        if grep -q 'panel-live: APR armed' "$log" 2>/dev/null; then
            echo "flightgear: flying the approach after $((SECONDS - started)) s; rows to udp:127.0.0.1:$port" >&2
            return 0
        fi
        sleep 1
    done
    local picture=$dir/flightgear-screen.png
    import -display "$DISPLAY" -window root "$picture" 2>/dev/null || picture="(no picture: $DISPLAY could not be read)"
    echo "flightgear: the approach did not begin within $limit s. FlightGear may wait in a dialog (a runway or" >&2
    echo "  airport it does not know); its screen: $picture; the end of its log ($log):" >&2
    grep -v 'unable to parse' "$log" 2>/dev/null | tail -n 8 >&2
    stop "$dir"
    exit 1
}

case ${1:-} in
    start) shift; [[ $# -ge 2 ]] || fail "usage: flightgear.sh start DIR PORT [--show] [--also-to PORT2] [--limit S]"; start "$@" ;;
    stop) [[ $# == 2 ]] || fail "usage: flightgear.sh stop DIR"; stop "$2" ;;
    *) fail "usage: flightgear.sh start DIR PORT [options] | stop DIR" ;;
esac
