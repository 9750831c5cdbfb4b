#!/usr/bin/env bash
# fly_window_test.sh WINE_RUN WINE_PREFIX PANEL_EXE QELMORA_GAU TOVIK_GAU OVERRUN_GAU FLIGHTS_DIR WORK_DIR PANEL_CFG
#                    WINDOW_MESSAGE_EXE X_CLOSE_PY
#
# Runs panel fly in its own Xvfb display and checks, with xdotool and
# ImageMagick (installed by ./run setup):
#   - played back with --record and --scale 2: the window at a paused frame
#     is render --panel's PNG of the HUD at twice its size (the panel's own
#     scaling); clicks on the mode and the
#     guidance-cue areas change the next frames exactly as render --click
#     does; a click on no area does nothing; F12 writes what the window
#     shows; Escape ends with exit 0 and the recording is render's files;
#   - two modules side by side, each taking its own clicks;
#   - an aircraft's panel (PANEL_CFG, the example aircraft): its two
#     windows where the file puts them on the screen, each render --panel's
#     frame; a click on the HUD's mode area in its window changes the mode,
#     one on the GPS window runs nothing; the recording is render --panel's;
#     one window chosen shows just that window;
#   - flown live, Right held for two seconds banks the aircraft to the
#     right on the HUD and on the outside view;
#   - resized to 800 x 600: the window is render --panel's HUD at that size,
#     O outlines the mouse areas, a click at the new scale is render's click
#     at the gauge point under it; F11 fills the screen; --scale 4 opens a
#     window that fits the screen;
#   - in the build's own prefix, while a run without a display uses it, the
#     window opens all the same; in a prefix made without a display, it
#     still opens as large as the screen holds;
#   - the window closed from outside while it records, in every way an X
#     client or another Windows program can (the window manager's close,
#     its X window destroyed, WM_CLOSE, WM_QUIT; DestroyWindow, which
#     Windows refuses): the run ends as Escape ends it, saying why, every
#     frame complete; its X connection killed, the process dies, and the
#     next run into the folder removes what it left;
#   - render's errors and exit codes, and a module that misbehaves.
set -uo pipefail
wine_run=$1 build_prefix=$2 panel=$3 hud=$4 gps=$5 overrun=$6 flights=$7 work=$8 panel_cfg=$9
window_message=${10} x_close=${11}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() {  # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

# A Wine prefix of our own (the build's, its C: drive shared), so that our
# windows go to our display: Wine shows every window of a prefix on the
# display its first program found, and other tests run without one.
[[ -f $build_prefix/system.reg ]] || "$wine_run" "$panel" --help >/dev/null 2>&1  # makes the build's prefix
build_wine_run=$wine_run
mkdir prefix
cp -a "$build_prefix"/.update-timestamp "$build_prefix"/*.reg "$build_prefix"/dosdevices prefix/
ln -s "$build_prefix/drive_c" prefix/drive_c
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
wine_run=wine

# A display of our own, on the first free number.
Xvfb -displayfd 3 -screen 0 2400x1900x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb=$!
for _ in $(seq 50); do [[ -s display.txt ]] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
fly_pid=
cleanup() {
    [[ -n $fly_pid ]] && kill "$fly_pid" 2>/dev/null
    wineserver -k 2>/dev/null  # our prefix's alone
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

# start_fly LOG ARGS...: panel fly in the background; sets fly_pid and win.
start_fly() {
    local log=$1
    shift
    "$wine_run" "$panel" fly "$@" >"$log.out" 2>"$log.err" &
    fly_pid=$!
    win=
    for _ in $(seq 300); do
        win=$(xdotool search --name '^panel fly' 2>/dev/null | head -1)
        [[ -n $win ]] && break
        sleep 0.1
    done
    [[ -n $win ]] || { fail "no window appeared ($(cat "$log.err"))"; return 1; }
}
title() { xdotool getwindowname "$win" 2>/dev/null; }
# wait_title REGEX: until the title matches (10 s at most).
wait_title() {
    for _ in $(seq 100); do
        title | grep -Eq "$1" && return 0
        sleep 0.1
    done
    fail "the title never matched '$1' (it reads '$(title)')"
    return 1
}
shown_frame() { title | sed -n 's/.* frame \([0-9]*\).*/\1/p'; }
key() { xdotool key --window "$win" "$@"; }
click_at() {  # click_at X Y BUTTON: a window point
    xdotool mousemove --window "$win" "$1" "$2" click "$3"
}
capture() {  # capture OUT.png W H: the window's gauge area
    import -window "$win" "$1.full.png" && convert "$1.full.png" -crop "$2x$3+0+0" +repage "$1"
}
wait_exit() {  # the exit code of panel fly, waiting up to 20 s
    local rc
    for _ in $(seq 200); do kill -0 "$fly_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$fly_pid"
    rc=$?
    fly_pid=
    return $rc
}
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
differ() { ! same "$1" "$2"; }
render() {  # render OUT ARGS...: panel render of the approach into OUT
    local out=$1
    shift
    "$wine_run" "$panel" render "$hud" --flight "$flights/approach.csv" --scene --out "$out" "$@" >/dev/null 2>"$out.err"
}

# The panel's own scaling: the window at W x H shows what render --panel
# draws of a panel.cfg with the HUD at W x H on a W x H screen.
hud_panel() {  # hud_panel W H: writes hud-WxH/panel.cfg
    mkdir -p "hud-$1x$2"
    printf '[Window Titles]\nWindow00=HUD\n\n[Window00]\nsize_mm=%s\nposition=0\nvisible=1\ngauge00=qelmora!qelmor, 0, 0, %s, %s\n' \
        "$1" "$1" "$2" >"hud-$1x$2/panel.cfg"
}
scaled_render() {  # scaled_render OUT W H ARGS...: render --panel of the HUD at W x H into OUT/window-00
    local out=$1 w=$2 h=$3
    shift 3
    hud_panel "$w" "$h"
    "$wine_run" "$panel" render --panel "hud-${w}x${h}/panel.cfg" --gauges "$(dirname "$hud")" --screen "${w}x${h}" \
        --flight "$flights/approach.csv" --scene --mode 1 --out "$out" "$@" >/dev/null 2>"$out.err"
}
echo "== the build's prefix, shared with a run that has no display"
# A render without a display starts the prefix's shared desktop without
# one; panel fly opens its window on a desktop of its own for our display.
env -u DISPLAY "$build_wine_run" "$panel" render "$hud" --flight "$flights/approach.csv" --out busy --every 1 \
    >busy.out 2>&1 &
busy=$!
sleep 3
"$build_wine_run" "$panel" fly "$hud" --flight "$flights/approach.csv" >shared.out 2>shared.err &
fly_pid=$!
win=
for _ in $(seq 300); do
    win=$(xdotool search --name '^panel fly' 2>/dev/null | head -1)
    [[ -n $win ]] && break
    kill -0 "$fly_pid" 2>/dev/null || break
    sleep 0.1
done
check "the window opens while a run without a display uses the prefix ($(head -1 shared.err))" [ -n "$win" ]
[[ -n $win ]] && key Escape
wait_exit
check "and Escape ends it with exit 0" [ $? == 0 ]
kill "$busy" 2>/dev/null
wait "$busy" 2>/dev/null

echo "== a prefix made without a display: the window still knows the screen's size"
# Such a prefix keeps the nominal 1024 x 768 screen of its first program;
# the HUD at twice its size must still open whole on the 2400 x 1900 screen.
mkdir stale-prefix
(export WINEPREFIX=$work/stale-prefix; env -u DISPLAY wineboot -i >/dev/null 2>&1; wineserver -w)
WINEPREFIX=$work/stale-prefix start_fly stale "$hud" --flight "$flights/approach.csv" --scale 2 &&
    wait_title ' frame [0-9]+ ' &&
    check "in a prefix made without a display, --scale 2 opens at twice the size, not shrunk ('$(title | grep -o 'shown at [0-9]*%')')" \
        bash -c "xdotool getwindowname $win | grep -q 'shown at 200%'"
[[ -n $win ]] && key Escape
wait_exit
check "and Escape ends it with exit 0" [ $? == 0 ]
WINEPREFIX=$work/stale-prefix wineserver -k 2>/dev/null

echo "== played back, recorded, paused, clicked, saved"
# Gauge points: the mode area (110, 51, 28 x 49), the guidance-cue area
# (249, 94, 534 x 390) and a point no area holds; window points at scale 2.
start_fly play "$hud" --flight "$flights/approach.csv" --scene --scale 2 --mode 1 --record rec || exit 1
wait_title ' frame [2-9][0-9] ' && key space && wait_title 'paused'
paused=$(shown_frame)
capture paused.png 2048 1536
click_at 20 1500 1   # gauge (10, 750): no area
sleep 0.5
check "a click on no area runs nothing" [ "$(shown_frame)" == "$paused" ]
click_at 241 141 1   # gauge (120, 70): the mode area, mode 1 -> 2
wait_title 'HUD: approach \(mode 2\)'
click_at 1024 600 1  # gauge (512, 300): the guidance cue
sleep 0.5
capture clicked.png 2048 1536
key Right
wait_title "frame $((paused + 1)) "
capture stepped.png 2048 1536
key F12
wait_title 'saved fly-qelmora-'
saved=$(title | sed -n 's/.*saved \(fly-qelmora-[0-9]*\.png\).*/\1/p')
key Escape
wait_exit
check "Escape ends panel fly with exit 0" [ $? == 0 ]

# The same frames through render: mode 1 before frame 0, then at the paused
# frame the two clicks.
render plain --frames 0-"$paused" --mode 1
render clicks --frames 0-$((paused + 1)) --mode 1 --click "$paused:120,70" --click "$paused:512,300"
p=$(printf 'frame-%05d.png' "$paused")
n=$(printf 'frame-%05d.png' $((paused + 1)))
# At scale 2 the window shows what render --panel draws of the HUD at 2048 x 1536.
scaled_render plain2x 2048 1536 --frames "$paused-$paused"
scaled_render clicks2x 2048 1536 --frames "$paused-$((paused + 1))" --click "$paused:241,141" --click "$paused:1024,600"
check "the window at paused frame $paused is render --panel's frame of the HUD at twice its size" \
    same paused.png "plain2x/window-00/$p"
check "the clicks change what the window shows" differ paused.png clicked.png
check "after the clicks the window is render --panel's frame with the same --click" \
    same clicked.png "clicks2x/window-00/$p"
check "the next frame too" same stepped.png "clicks2x/window-00/$n"
check "F12 wrote $saved, what the window showed" same "$saved" stepped.png
# Recorded, in the order shown: frames 0 to the paused one, the paused one
# again after each click, the next.
check "the recording holds every frame shown" [ "$(ls rec | grep -c '^frame-.*\.png$')" == $((paused + 4)) ]
check "recorded frames 0 to $paused are render's" \
    bash -c "for f in plain/frame-*.png; do [[ \$(compare -metric AE \$f rec/\${f#plain/} null: 2>&1) == 0 ]] || exit 1; done"
check "the recorded frame after both clicks is render's" same "rec/$(printf 'frame-%05d.png' $((paused + 2)))" "clicks/$p"
check "the recorded next frame is render's" same "rec/$(printf 'frame-%05d.png' $((paused + 3)))" "clicks/$n"
check "the events log is render's, with the two clicks" \
    bash -c "diff <(grep -v ' click at ' rec/events.log) <(grep -v ' click at ' clicks/events.log) &&
             grep -c ' left click at .*: area [13] ' rec/events.log | grep -qx 2"
check "no temporary file is left" [ -z "$(find rec -name '*.part')" ]

echo "== two modules side by side, each with its own mouse areas"
start_fly both "$hud" "$gps" --flight "$flights/approach.csv" || exit 1
wait_title ' frame [1-9][0-9]* ' && key space && wait_title 'paused'
click_at 1084 60 1   # the GPS dial (its areas take no click): nothing
sleep 0.5
both_paused=$(shown_frame)
check "a click on the GPS dial runs nothing" [ "$(shown_frame)" == "$both_paused" ]
click_at 120 70 1    # the HUD's mode area: mode 0 -> 1
wait_title 'HUD: primary \(mode 1\)'
capture both.png 1149 768
convert both.png -crop 1024x768+0+0 +repage both-hud.png
convert both.png -crop 125x125+1024+0 +repage both-gps.png
key Escape
wait_exit
check "Escape ends it with exit 0" [ $? == 0 ]
"$wine_run" "$panel" render "$hud" --flight "$flights/approach.csv" --out both-render --frames "$both_paused-$both_paused" \
    --click "$both_paused:120,70" >/dev/null 2>&1
"$wine_run" "$panel" render "$gps" --flight "$flights/approach.csv" --out gps-render --frames "$both_paused-$both_paused" \
    >/dev/null 2>&1
check "the HUD on the left is render's frame with the click" same both-hud.png "both-render/$(printf 'frame-%05d.png' "$both_paused")"
check "the GPS dial on the right is render's frame" same both-gps.png "gps-render/$(printf 'frame-%05d.png' "$both_paused")"

echo "== the window resized, full screen, the areas outlined, and a start size that fits"
start_fly resize "$hud" --flight "$flights/approach.csv" --scene --mode 1 --record rrec || exit 1
wait_title ' frame [2-9][0-9] ' && key space && wait_title 'paused'
rp=$(shown_frame)
key F1  # no key strip: the picture has the whole window
xdotool windowsize "$win" 800 600
wait_title 'shown at 78%'
capture resized.png 800 600
key o
sleep 0.5
capture resized-areas.png 800 600
key o
click_at 97 59 1     # gauge (124, 75) at 800 / 1024: the mode area, mode 1 -> 2
wait_title 'HUD: approach \(mode 2\)'
capture resized-clicked.png 800 600
key F11
wait_title 'shown at 234%'
key o
sleep 0.5
import -window "$win" full-screen.png
key o
key F11
wait_title 'shown at 78%'
key Escape
wait_exit
check "the resized window ends with exit 0" [ $? == 0 ]
scaled_render rs-plain 800 600 --frames "$rp-$rp"
scaled_render rs-click 800 600 --frames "$rp-$rp" --click "$rp:97,59"
render rs-native --frames "$rp-$rp" --mode 1 --click "$rp:124,75"
rpf=$(printf 'frame-%05d.png' "$rp")
check "resized to 800 x 600, the window shows the HUD as the panel scales a panel.cfg's gauge to 800 x 600" \
    same resized.png "rs-plain/window-00/$rpf"
check "O outlines the mouse areas" differ resized.png resized-areas.png
check "a click at the new scale is the click at the gauge point under it: render --panel's frame with that --click" \
    same resized-clicked.png "rs-click/window-00/$rpf"
check "and the recorded frame is render's with --click $rp:124,75 at 1:1" \
    same "rrec/$(printf 'frame-%05d.png' $((rp + 1)))" "rs-native/$rpf"
check "F11 fills the screen (2400 x 1900)" [ "$(identify -format '%wx%h' full-screen.png)" == 2400x1900 ]

# --scale 4 asks for 4096 x 3072 on a 2400 x 1900 screen: the window opens as large as the screen holds.
start_fly big "$hud" --flight "$flights/approach.csv" --scale 4 || exit 1
wait_title ' frame [0-9]+ '
big_width=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
check "with --scale 4 the window fits the 2400-pixel screen ($big_width wide, $(title | grep -o 'shown at [0-9]*%'))" \
    [ "${big_width:-9999}" -le 2400 ]
key Escape
wait_exit

echo "== an aircraft's panel: its windows on the screen, each gauge clickable"
gauges=(--gauges "$(dirname "$hud")" --gauges "$(dirname "$gps")")
# The example's screen is 1024 x 768: the HUD window spans it (one design
# unit a pixel, the HUD at its own size), the GPS window (280 x 300,
# position=8) lies at its lower right, over the HUD window.
on_screen() {  # on_screen HUD_WINDOW.png GPS_WINDOW.png OUT.png: the two as the screen shows them
    convert "$1" "$2" -geometry +744+468 -composite "$3"
}
start_fly panel --panel "$panel_cfg" "${gauges[@]}" --flight "$flights/approach.csv" --scene --mode 1 --record prec ||
    exit 1
wait_title ' frame [2-9][0-9] ' && key space && wait_title 'paused'
pp=$(shown_frame)
capture panel-paused.png 1024 768
click_at 884 600 1   # the GPS dial (its areas take no click): nothing
sleep 0.5
check "a click on the GPS window runs nothing" [ "$(shown_frame)" == "$pp" ]
check "and leaves the HUD's mode" bash -c "[[ '$(title)' == *'(mode 1)'* ]]"
click_at 120 70 1    # the HUD's mode area, its gauge point (120, 70): mode 1 -> 2
wait_title 'HUD: approach \(mode 2\)'
capture panel-clicked.png 1024 768
key Right
wait_title "frame $((pp + 1)) "
capture panel-stepped.png 1024 768
key Escape
wait_exit
check "Escape ends the panel with exit 0" [ $? == 0 ]
panel_render() {  # panel_render OUT ARGS...: panel render --panel of the approach into OUT
    local out=$1
    shift
    "$wine_run" "$panel" render --panel "$panel_cfg" "${gauges[@]}" --flight "$flights/approach.csv" --scene --mode 1 \
        --out "$out" "$@" >/dev/null 2>"$out.err"
}
panel_render pplain --frames 0-"$pp"
panel_render pclicks --frames 0-$((pp + 1)) --click "$pp:120,70"
p=$(printf 'frame-%05d.png' "$pp")
n=$(printf 'frame-%05d.png' $((pp + 1)))
on_screen "pplain/window-00/$p" "pplain/window-01/$p" pplain-screen.png
on_screen "pclicks/window-00/$p" "pclicks/window-01/$p" pclicks-screen.png
on_screen "pclicks/window-00/$n" "pclicks/window-01/$n" pstepped-screen.png
check "the screen at paused frame $pp is render --panel's two windows, each where the file puts it" \
    same panel-paused.png pplain-screen.png
check "the click on the HUD's mode area changes what it shows" differ panel-paused.png panel-clicked.png
check "after the click the screen is render --panel's with the same --click" same panel-clicked.png pclicks-screen.png
check "the next frame too" same panel-stepped.png pstepped-screen.png
for w in window-00 window-01; do
    check "$w's recording holds every frame shown" [ "$(ls "prec/$w" | grep -c '^frame-.*\.png$')" == $((pp + 3)) ]
    check "$w's recorded frames 0 to $pp are render --panel's" \
        bash -c "for f in pplain/$w/frame-*.png; do [[ \$(compare -metric AE \$f prec/$w/\${f#pplain/$w/} null: 2>&1) == 0 ]] || exit 1; done"
    check "$w's recorded frame after the click is render --panel's" \
        same "prec/$w/$(printf 'frame-%05d.png' $((pp + 1)))" "pclicks/$w/$p"
    check "$w's recorded next frame is render --panel's" same "prec/$w/$(printf 'frame-%05d.png' $((pp + 2)))" "pclicks/$w/$n"
done
check "the panel's events log is render --panel's" diff prec/events.log pclicks/events.log
check "it says where each window's frames went" grep -q "^recorded $((pp + 3)) frames to prec\\\\window-00, prec\\\\window-01 (" panel.out

start_fly gps-window --panel "$panel_cfg" "${gauges[@]}" --window GPS --flight "$flights/approach.csv" || exit 1
wait_title ' frame [1-9][0-9]* ' && key space && wait_title 'paused'
gp=$(shown_frame)
capture gps-window.png 280 300
key Escape
wait_exit
"$wine_run" "$panel" render --panel "$panel_cfg" "${gauges[@]}" --window GPS --flight "$flights/approach.csv" \
    --out gps-window-render --frames "$gp-$gp" >/dev/null 2>&1
check "with --window GPS the window shows that window alone, render --panel's frame" \
    same gps-window.png "gps-window-render/window-01/$(printf 'frame-%05d.png' "$gp")"

echo "== flown live: Right held for two seconds"
start_fly live "$hud" --scene --mode 1 --record live || exit 1
sleep 1
xdotool keydown --window "$win" Right
sleep 2
xdotool keyup --window "$win" Right
sleep 0.5
wait_title 'bank [0-9]+ R'
key Escape
wait_exit
check "Escape ends the live flight with exit 0" [ $? == 0 ]
# The last row of the recorded flight: bank (positive left wing down) is its third column.
last_bank=$(grep -v '^#' live/flight.csv | tail -1 | cut -d, -f3)
check "the aircraft banked right, about 10 degrees ($last_bank)" awk -v b="$last_bank" 'BEGIN { exit !(b < -7 && b > -13) }'
frames=$(ls live | grep -c '^frame-.*\.png$')
rows=$(grep -v '^#' live/flight.csv | tail -n +2 | wc -l)
check "one flight row per recorded frame ($frames)" [ "$frames" == "$rows" ]
last=$(printf 'frame-%05d.png' $((frames - 1)))
# The recorded flight's header names the render options that write its frames again (here --mode 1 --scene).
replay=$(sed -n 's/^# panel render MODULE.gau --flight THIS \(.*\) and the clicks listed at the end .*/\1/p' live/flight.csv)
check "the recorded flight names the options it was flown with ($replay)" grep -q -- '--mode 1 --scene' <<<"$replay"
# shellcheck disable=SC2086 # the options, one word each
"$wine_run" "$panel" render "$hud" --flight live/flight.csv $replay --out live-render \
    --frames $((frames - 1))-$((frames - 1)) >/dev/null 2>&1
check "the last live frame is render's frame of the recorded flight, with those options" same "live/$last" "live-render/$last"
# The horizon's height at the left and the right edge of the picture: the
# first ground row (green above blue) of the columns at x = 40 and x = 984,
# and the HUD's horizon line (bright green) at x = 330 and x = 690.
first_ground_row() {  # first_ground_row PNG X
    convert "$1" -crop "1x768+$2+0" +repage -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 { if ($4 > $5) { print $2; exit } }'
}
ground_left=$(first_ground_row "live/$last" 40) ground_right=$(first_ground_row "live/$last" 984)
check "the outside view's horizon is lower on the left ($ground_left) than on the right ($ground_right)" \
    [ "${ground_left:-0}" -gt $((${ground_right:-0} + 100)) ]
first_hud_row() {  # below the heading scale, above the readouts
    convert "$1" -crop "1x300+$2+120" +repage -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 { if ($4 > 200 && $3 < 120 && $5 < 160) { print $2 + 120; exit } }'
}
hud_left=$(first_hud_row "live/$last" 330) hud_right=$(first_hud_row "live/$last" 690)
check "the HUD's horizon line is lower on the left ($hud_left) than on the right ($hud_right)" \
    [ "${hud_left:-0}" -gt $((${hud_right:-0} + 30)) ]

echo "== the window closed from outside while it records"
# recorded_whole DIR LOG: every name in DIR is a whole frame (ending with its
# IEND chunk) or the events.log, as many frames as LOG.out says the run
# recorded, and no temporary file or lock is left.
recorded_whole() {
    local dir=$1 log=$2 said
    said=$(sed -n 's/^recorded \([0-9]*\) frames* to .*/\1/p' "$log.out")
    [[ -n $said && $said -gt 0 ]] || return 1
    [[ $(ls -A "$dir" | grep -c '^frame-[0-9]*\.png$') == "$said" ]] || return 1
    [[ -z $(ls -A "$dir" | grep -v -e '^frame-[0-9]*\.png$' -e '^events\.log$') ]] || return 1
    for f in "$dir"/frame-*.png; do
        [[ $(tail -c 8 "$f" | head -c 4) == IEND ]] || return 1
    done
}
# died_then_cleaned WHAT DIR RUN: a run that died left half-written frames
# in DIR; the next run into DIR is not refused, removes them, says so, and
# leaves only its own whole frames.
died_then_cleaned() {
    local what=$1 dir=$2 run=$3 left
    left=$(ls -A "$dir" | grep -c '\.part$')
    check "$what: the process left its $left frames half-written" [ "$left" -gt 0 ]
    start_fly "$dir-after" "$hud" --flight "$flights/approach.csv" --record "$dir" || return
    wait_title ' frame [2-9][0-9] '
    key Escape
    wait_exit
    check "$what: the next run into the folder is not refused" [ $? == 0 ]
    check "$what: it says it removed the $left files of ${run:-the run that died}" \
        grep -q "^panel: removed $left temporary files from $dir left by ${run:-panel run}.*, which ended without finishing" \
        "$dir-after.err"
    check "$what: and leaves only its own whole frames" recorded_whole "$dir" "$dir-after"
}
desktop="panel fly on $DISPLAY"  # the desktop of its own the window is on
# Each way: what does it, and what the run says.
closers=(
    "the window manager's close (WM_DELETE_WINDOW)|python3 $x_close \$win|"
    "its X window destroyed (xdotool windowclose)|xdotool windowclose \$win|its X window was destroyed from outside"
    "WM_CLOSE from another program|$wine_run $window_message close '$desktop'|another program closed the window (WM_CLOSE)"
    "WM_QUIT from another program|$wine_run $window_message quit '$desktop'|another program asked the window to quit (WM_QUIT)"
)
n=0
for closer in "${closers[@]}"; do
    IFS='|' read -r what how says <<<"$closer"
    n=$((n + 1))
    start_fly "closed-$n" "$hud" --flight "$flights/approach.csv" --record "closed-$n" || continue
    wait_title ' frame [2-9][0-9] '
    run=$(head -1 "closed-$n/.panel-lock" 2>/dev/null)
    eval "$how"
    wait_exit
    rc=$?
    if [[ $how == xdotool\ windowclose* && $rc == 1 ]] && grep -q 'BadWindow' "closed-$n.err"; then
        # Wine's X driver may send a request on the window in the moment
        # between its destruction and the news of it: Xlib then ends the
        # process, as when its connection is killed.
        echo "note: $what: Wine's X driver met the destroyed window first and Xlib ended the process"
        died_then_cleaned "$what" "closed-$n" "$run"
        continue
    fi
    check "$what ends the run with exit 0 ($(tail -1 "closed-$n.err"))" [ $rc == 0 ]
    [[ -z $says ]] || check "$what: it says why" grep -q "^panel: .*$says.*: the run ends as Escape ends it" "closed-$n.err"
    check "$what: every frame recorded is whole, none half-written, no lock left" recorded_whole "closed-$n" "closed-$n"
done

# DestroyWindow from another program: Windows refuses it, the run goes on.
start_fly refused "$hud" --flight "$flights/approach.csv" --record refused || exit 1
wait_title ' frame [2-9][0-9] '
"$wine_run" "$window_message" destroy "$desktop" >refused.destroy 2>&1
rc=$?
check "DestroyWindow from another program is refused ($(cat refused.destroy))" [ $rc == 3 ]
check "and the window still shows the flight" kill -0 "$fly_pid"
key Escape
wait_exit
check "Escape then ends the run with exit 0" [ $? == 0 ]
check "with every frame whole" recorded_whole refused refused

# Its X connection killed (xdotool windowkill), Xlib ends the process at
# once: nothing of it runs, its frames stay half-written.
start_fly killed "$hud" --flight "$flights/approach.csv" --record killed || exit 1
wait_title ' frame [2-9][0-9] '
run=$(head -1 killed/.panel-lock 2>/dev/null)
xdotool windowkill "$win"
wait_exit
rc=$?
check "windowkill ends the process ($(tail -1 killed.err))" [ $rc != 0 ]
died_then_cleaned windowkill killed "$run"

echo "== errors and exit codes, as render's"
# expect CODE MESSAGE-PART ARGS...: panel fly ARGS ends with CODE, saying MESSAGE-PART
expect() {
    local code=$1 says=$2 rc
    shift 2
    "$wine_run" "$panel" fly "$@" >expect.out 2>expect.err
    rc=$?
    check "fly $* ends with exit $code ($(head -1 expect.err))" \
        bash -c "[ $rc == $code ] && grep -q -- '$says' expect.err"
}
printf 'pitch,bank\n1,x\n' >bad.csv
expect 2 "fly needs a module"
expect 2 "--scale needs a number above 0.1 and at most 4" "$hud" --scale 5
expect 2 "unknown option --frames" "$hud" --frames 1-2
expect 1 "no-such.gau: no such file" no-such.gau
expect 1 "no-such.csv: no such file" "$hud" --flight no-such.csv
expect 1 "bad.csv:2:" "$hud" --flight bad.csv
expect 1 "given twice" "$hud" "$hud"
expect 1 "no gauge given has display modes" "$gps" --mode 1
expect 2 "with --panel, the modules come from the panel.cfg" --panel "$panel_cfg" "$hud"
expect 2 "--scale does not go with --panel" --panel "$panel_cfg" --scale 2
expect 2 "go with --panel PANEL.CFG" "$hud" --window 1
expect 1 "no-such.cfg: no such file" --panel no-such.cfg
expect 1 "has no window of that number or ident" --panel "$panel_cfg" "${gauges[@]}" --window MFD
expect 1 "no gauge of the chosen windows has display modes" --panel "$panel_cfg" "${gauges[@]}" --window GPS --mode 1
# A module that writes past its text buffer in its first frame.
timeout 60 "$wine_run" "$panel" fly "$overrun" --record fault-rec >fault.out 2>fault.err
check "a module that misbehaves ends the run with exit 3" [ $? == 3 ]
check "and says so" grep -q "fault" fault.err
check "and nothing is recorded" [ -z "$(ls -A fault-rec)" ]

echo "== $failures failure(s)"
[[ $failures == 0 ]]
