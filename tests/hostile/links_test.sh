#!/usr/bin/env bash
# links_test.sh WINE_RUN PANEL_EXE HUD_MODULE GPS_MODULE - links planted, from
# the Unix side, at every name the panel writes, removes or locks, pointing
# at files and folders elsewhere. Wine shows a Unix link as what it points
# to (no reparse-point attribute) and removing one removes its target, so
# each run must refuse the link or replace the link itself: afterwards
# nothing outside the output folders has changed.
set -u
wine_run=$(realpath "$1") panel=$(realpath "$2") hud=$(realpath "$3") gps=$(realpath "$4")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
printf 'pitch,bank,gps_distance\n1,2,1000\n2,3,1000\n3,4,1000\n' >flight.csv
cat >panel.cfg <<CFG
[Window Titles]
Window00=HUD
[Window00]
size_mm=1024
visible=1
gauge00=qelmora!qelmor, 0, 0, 1024, 768
CFG
cp "$hud" "$gps" .

# What the links point at: a file, an empty folder and a folder with a file.
mkdir -p elsewhere/empty elsewhere/frames
echo "a file of the user's" >elsewhere/victim.txt
echo "a frame of the user's" >elsewhere/frames/frame-00000.png
snapshot() { (cd elsewhere && find . -printf '%p %y %s %T@\n' | sort && cat victim.txt frames/frame-00000.png); }
before=$(snapshot)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# attempt WHAT CODE MESSAGE PANEL-ARGS...: runs the panel and checks its
# exit code, that its output holds MESSAGE, and that nothing elsewhere changed.
attempt() {
    local what=$1 code=$2 message=$3
    shift 3
    local output got
    output=$("$wine_run" "$panel" "$@" 2>&1)
    got=$?
    [[ $got == "$code" ]] || fail "$what: exit code $got, expected $code: $output"
    [[ $output == *"$message"* ]] || fail "$what: expected '$message' in: $output"
    [[ $(snapshot) == "$before" ]] || fail "$what: the files the links point to changed: $(snapshot)"
    echo "$what: exit $got: $(grep -m1 -E 'error|wrote|recorded' <<<"$output")"
}

fresh() { rm -rf out && mkdir -p "out${1:+/$1}"; }

fresh && ln -s ../elsewhere/victim.txt out/.panel-lock
attempt "render, out/.panel-lock a link" 1 ".panel-lock is a link" render qelmora.gau --flight flight.csv --out out
attempt "render --force, out/.panel-lock a link" 1 ".panel-lock is a link" \
    render qelmora.gau --flight flight.csv --out out --force
[[ -L out/.panel-lock ]] || fail "the planted lock link is gone"

fresh && ln -s ../elsewhere/missing out/.panel-lock
attempt "render, out/.panel-lock a link to nothing" 1 ".panel-lock is a link" \
    render qelmora.gau --flight flight.csv --out out

for name in frame-00000.png events.log frame-00007.png.panel-4711.part; do
    fresh && ln -s ../elsewhere/victim.txt "out/$name"
    attempt "render, out/$name a link" 1 "holds the output of another run" \
        render qelmora.gau --flight flight.csv --out out
    attempt "render --force, out/$name a link" 1 "$name is a link, which --force does not follow" \
        render qelmora.gau --flight flight.csv --out out --force
done

for target in frames empty; do
    fresh && ln -s "../elsewhere/$target" out/window-00
    attempt "render --panel, out/window-00 a link to a folder ($target)" 1 "window-00 is a link" \
        render --panel panel.cfg --gauges . --flight flight.csv --out out --force
done
fresh window-00 && ln -s ../../elsewhere/victim.txt out/window-00/.panel-lock
attempt "render --panel, out/window-00/.panel-lock a link" 1 ".panel-lock is a link" \
    render --panel panel.cfg --gauges . --flight flight.csv --out out
fresh window-00 && ln -s ../../elsewhere/victim.txt out/window-00/frame-00001.png
attempt "render --panel --force, out/window-00/frame-00001.png a link" 1 "frame-00001.png is a link" \
    render --panel panel.cfg --gauges . --flight flight.csv --out out --force

# fly --record: a folder for each gauge, refused before any window opens.
fresh && ln -s ../elsewhere/frames out/tovik
attempt "fly --record, the gauge folder out/tovik a link" 1 "tovik is a link" \
    fly qelmora.gau tovik.gau --flight flight.csv --record out
fresh tovik && ln -s ../../elsewhere/victim.txt out/tovik/.panel-lock
attempt "fly --record, out/tovik/.panel-lock a link" 1 ".panel-lock is a link" \
    fly qelmora.gau tovik.gau --flight flight.csv --record out

# A file the user names is replaced as a whole: the link itself, never its target.
"$wine_run" "$panel" render qelmora.gau --flight flight.csv --out frames --frames 0-0 >/dev/null 2>&1 ||
    fail "a frame for the sheet was not rendered"
printf '<gpx version="1.1"><trk><trkseg><trkpt lat="47" lon="8"><ele>500</ele><time>2024-05-01T10:00:00Z</time></trkpt><trkpt lat="47.001" lon="8"><ele>505</ele><time>2024-05-01T10:00:10Z</time></trkpt><trkpt lat="47.002" lon="8"><ele>510</ele><time>2024-05-01T10:00:20Z</time></trkpt></trkseg></trk></gpx>\n' >track.gpx
replaced() {
    local what=$1 file=$2
    shift 2
    ln -sf elsewhere/victim.txt "$file"
    attempt "$what, $file a link" 0 "wrote" "$@"
    [[ -f $file && ! -L $file ]] || fail "$what: $file is not a file of its own now"
}
replaced "sheet" sheet.png sheet sheet.png frames/frame-00000.png
replaced "plot" plot.png plot flight.csv --out plot.png
replaced "import" flight-out.csv import track.gpx --out flight-out.csv

if ((failures > 0)); then exit 1; fi
echo "every planted link refused or replaced itself; nothing it points to changed"
