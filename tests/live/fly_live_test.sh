#!/usr/bin/env bash
# fly_live_test.sh MODE WINE_RUN WINE_PREFIX PANEL_EXE QELMORA_GAU TOVIK_GAU WORK_DIR [FIXTURE]
#
# panel fly --live in its own Xvfb display, fed over UDP on 127.0.0.1:
#   MODE replay     by the recorded FlightGear approach (FIXTURE), sent by
#                   flightgear/live_rows.py at twice real time (./run test);
#   MODE flightgear by FlightGear itself, started by flightgear/flightgear.sh
#                   and flown down the approach (./run test-live);
#   MODE bench      by 30 s of the recording in real time, for ./run bench:
#                   prints the latency and the frame rate held, checks nothing.
# Checks: the title waits for data, then counts the rows; the markers light
# outer, middle, inner in order; the HUD's request for 110 kt goes back (and,
# with FlightGear, comes back in its rows); a bad row is counted, named and
# not drawn; a stream that stops says "no data for 3 s" and recovers;
# Escape ends with exit 0 and the latency; the recording is a flight that
# render turns into the same frames. Leaves WORK_DIR/window.png, the window
# during the approach with the markers lit.
set -uo pipefail
mode=$1 wine_run=$2 build_prefix=$3 panel=$4 hud=$5 gps=$6 work=$7 fixture=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
live_rows=$here/../../flightgear/live_rows.py
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
# Ports of our own: a free one and the one above it (the requests going back).
port=$(python3 -c 'import socket
for p in range(20000, 30000, 2):
    try:
        a = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); a.bind(("127.0.0.1", p))
        b = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); b.bind(("127.0.0.1", p + 1))
        c = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); c.bind(("127.0.0.1", p + 2))
        print(p); break
    except OSError: pass')
events_port=$((port + 1)) copy_port=$((port + 2))
# FlightGear's home and log beside the work folder, shared with ./run flightgear: its
# navigation cache is built once.
flightgear_dir=$(dirname "$work")/flightgear

# A Wine prefix of our own sharing the build's C: drive, and a display of our own (see tests/fly).
[[ -f $build_prefix/system.reg ]] || "$wine_run" "$panel" --help >/dev/null 2>&1
mkdir prefix
cp -a "$build_prefix"/.update-timestamp "$build_prefix"/*.reg "$build_prefix"/dosdevices prefix/
ln -s "$build_prefix/drive_c" prefix/drive_c
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb=$!
for _ in $(seq 50); do [[ -s display.txt ]] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
fly_pid= listener= sender=
cleanup() {
    [[ -n $fly_pid ]] && kill "$fly_pid" 2>/dev/null
    [[ -n $listener ]] && kill "$listener" 2>/dev/null
    [[ -n $sender ]] && kill "$sender" 2>/dev/null
    [[ $mode == flightgear ]] && "$here/../../flightgear/flightgear.sh" stop "$flightgear_dir"
    wineserver -k 2>/dev/null
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

title() { xdotool getwindowname "$win" 2>/dev/null; }
wait_title() {  # wait_title REGEX SECONDS
    for _ in $(seq $((${2:-10} * 10))); do
        title | grep -Eq "$1" && return 0
        sleep 0.1
    done
    fail "the title never matched '$1' (it reads '$(title)')"
    return 1
}
rows_shown() { title | sed -n 's/.* rows \([0-9]*\).*/\1/p'; }
# shoot_lit OUT.png: the window with a marker lit: the markers flash as they are keyed, so of
# eight shots a quarter of a second apart the one brightest where the annunciator shows them.
shoot_lit() {
    local i best=-1 mean
    for i in 1 2 3 4 5 6 7 8; do
        shoot "shot-$i.png"
        mean=$(convert "shot-$i.png" -crop 50x20+490+154 -colorspace gray -format '%[fx:int(mean*100000)]' info:)
        if ((mean > best)); then best=$mean; cp "shot-$i.png" "$1"; fi
        sleep 0.25
    done
}
# A click on the HUD's guidance-cue area (gauge point 512, 300) switches the cue on.
cue_on() {
    xdotool mousemove --window "$win" 512 300 click 1
    wait_title 'qelmora guidance cue at ' 5
}
# shoot OUT.png: the window as the screen shows it (no window manager: its client area).
shoot() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window root screen.png && convert screen.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# What the panel sends back, one datagram a line.
python3 -c "
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', $events_port))
out = open('events.txt', 'w')
while True:
    out.write(s.recv(999).decode()); out.flush()" &
listener=$!

if [[ $mode == flightgear ]]; then
    # FlightGear's rows go to the panel and, copied, to a recording of our own; its requests port is
    # the panel's: the panel sends there, FlightGear listens (so our listener above is not used).
    kill "$listener"; listener=
    "$here/../../flightgear/flightgear.sh" start "$flightgear_dir" "$port" --also-to "$copy_port" || exit 1
    python3 "$live_rows" record rows.txt --port "$copy_port" --seconds 240 --until-ground 2>record.log &
    sender=$!
fi

"$wine_run" "$panel" fly "$hud" "$gps" --scene --mode 1 --live "udp:$port" --send "udp:$events_port" --record rec \
    >fly.out 2>fly.err &
fly_pid=$!
win=
for _ in $(seq 300); do
    win=$(xdotool search --name '^panel fly' 2>/dev/null | head -1)
    [[ -n $win ]] && break
    sleep 0.1
done
[[ -n $win ]] || { fail "no window appeared ($(cat fly.err))"; exit 1; }

if [[ $mode == bench ]]; then
    wait_title 'waiting for data' 20
    python3 "$live_rows" replay "$fixture" --port "$port" --from 62 --to 92 2>/dev/null
    xdotool key --window "$win" Escape
    wait "$fly_pid"
    fly_pid=
    grep -E 'udp:127.0.0.1:[0-9]+: [0-9]+ rows' fly.err | sed 's/^panel: //'
    exit 0
fi

if [[ $mode == replay ]]; then
    check "before the first row the title waits for data" wait_title 'waiting for data' 20
    # 60 s of the approach, from before the outer marker to past the inner one, at twice real time.
    python3 "$live_rows" replay "$fixture" --port "$port" --from 62 --to 137 --speed 2 2>replay.log &
    sender=$!
    wait_title ' rows [1-9]' 20
    cue_on
    # The window while the outer marker is lit (some 2 s into the replay).
    sleep 2
    shoot_lit window.png
    wait "$sender"
    sender=
    check "the title counts the rows that came" [ "$(rows_shown)" -gt 500 ]
    printf 'pitch=1,bunk=2\n' | python3 -c "
import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.stdin.buffer.read(), ('127.0.0.1', $port))"
    check "a bad row is counted" wait_title ' 1 bad' 5
    check "and named on stderr" grep -q "bad row [0-9]*: cell 2 'bunk=2': no variable 'bunk'" fly.err
    check "a stream that stops says so" wait_title 'no data for [3-9] s' 8
    python3 "$live_rows" replay "$fixture" --port "$port" --from 137 --to 139 2>/dev/null
    check "and recovers when rows return" bash -c "sleep 0.3; ! xdotool getwindowname $win | grep -q 'no data'"
else
    echo "flying the approach (about two and a half minutes)"
    wait_title ' rows [1-9]' 60
    cue_on
    # Until the inner marker has been passed, at most 240 s; the window while the outer marker is lit.
    for _ in $(seq 480); do
        [[ ! -f $work/window.png ]] && tail -n 1 rows.txt 2>/dev/null | grep -q 'marker_outer=1' && shoot_lit window.png
        grep -q 'marker_inner=1' rows.txt 2>/dev/null && break
        kill -0 "$sender" 2>/dev/null || break
        sleep 0.5
    done
    sleep 3
    kill "$sender" 2>/dev/null
    sender=
    check "the title counts the rows FlightGear sent" [ "$(rows_shown)" -gt 1000 ]
    check "FlightGear's rows carry the panel's request back: ap_airspeed 110" grep -q 'ap_airspeed=110' rows.txt
    check "the three markers were keyed in FlightGear's rows" \
        bash -c "grep -q marker_outer=1 rows.txt && grep -q marker_middle=1 rows.txt && grep -q marker_inner=1 rows.txt"
fi

xdotool key --window "$win" Escape
for _ in $(seq 300); do kill -0 "$fly_pid" 2>/dev/null || break; sleep 0.1; done
wait "$fly_pid"
rc=$?
fly_pid=
check "Escape ends panel fly --live with exit 0" [ $rc == 0 ]
check "at the end it gives the latency from a row's arrival to its frame" \
    grep -Eq "rows, [0-9]+ bad; [0-9]+ frames .* median [0-9.]+ ms, p99 [0-9.]+ ms" fly.err
grep -E 'udp:127.0.0.1:[0-9]+: [0-9]+ rows' fly.err | sed 's/^panel: /latency: /'
if [[ $mode == replay ]]; then
    check "the HUD's request for 110 kt went back as a row" grep -qx 'ap_airspeed=110' events.txt
fi

# The markers, in the recorded flight as the HUD saw them: 1, 2, 3 in this order.
order=$(python3 -c "
import csv
rows = [r for r in csv.reader(l for l in open('rec/flight.csv') if not l.startswith('#'))]
col = rows[0].index('marker_beacon')
seen = []
for r in rows[1:]:
    v = r[col]
    if v and v != '0' and (not seen or seen[-1] != v): seen.append(v)
print(' '.join(seen))")
check "the markers lit outer, middle, inner in order (saw: $order)" [ "$order" == "1 2 3" ]

# render turns the recorded flight, with the clicks it lists, into the same frames (every tenth compared).
mapfile -t clicks < <(sed -n 's/^# \(qelmora: \)\?--click \(.*\)$/--click\n\2/p' rec/flight.csv)
check "the recording lists the click on the guidance cue" [ ${#clicks[@]} -ge 2 ]
"$wine_run" "$panel" render "$hud" --flight rec/flight.csv --fps 18 --mode 1 --scene "${clicks[@]}" --out again \
    >/dev/null 2>render.err
check "render reads the recorded flight" [ $? == 0 ]
differ=0 compared=0
for f in rec/qelmora/frame-*0.png; do
    compared=$((compared + 1))
    [[ $(compare -metric AE "$f" "again/${f##*/}" null: 2>&1) == 0 ]] || differ=$((differ + 1))
done
check "render of the recorded flight gives the recorded frames ($compared compared, $differ differ)" \
    [ $compared -gt 10 -a $differ == 0 ]
check "the window during the approach was captured" [ -s window.png ]

[[ $failures == 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all live checks passed"
