#!/usr/bin/env bash
# bench.sh - prints every benchmark figure; ./run bench calls it after the
# build, with the build root.
#
#   1. module frame cost: the HUD and GPS frames against their formatting
#      floor, in the bench32 build (gcc -m32 -O2, no sanitizers), with
#      instruction counts where valgrind is present;
#   2. rendering: the panel drawing the approach with the outside view
#      against copying one frame, PNG encoding and files, worker threads
#      (win32 build, under Wine); the PNG encoder alone on frames of it
#      (bench32), with its instructions a frame; the compositor alone on
#      the frames render_bench draws (bench32), with its instructions a frame;
#   3. threads: `panel render --video -` over the approach at the default
#      thread count against the best of several counts;
#   4. scale: the panel's run over flights of 1,000, 10,000 and 100,000
#      frames made here from the approach's rows (never committed), with the
#      time and the peak resident memory of each; then a 10-hour flight
#      (648,000 frames at 18 a second, every cell given) against a 1,000-frame
#      one of the same rows, the module on every frame and one frame in 648
#      drawn, for the memory a flight's length costs;
#   5. live: panel fly --live in a virtual display fed 30 s of the recorded
#      FlightGear approach over UDP in real time: the time from a row's
#      arrival to its frame on the screen (median, 99th percentile) against
#      the frame period, and the frame rate held against the one asked for.
#
# Each goal is a line "ratio NAME: VALUE (goal OP LIMIT)  figures" of its
# own, printed by whichever part measures it (bench/ratio_line.h); the end
# gathers them and says which goals are missed. Timings are medians over
# repeated runs; a ratio compares figures of one run. Nothing here is a
# test: no figure fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${1:?usage: bench/bench.sh BUILD_ROOT}
bench32=$build_root/bench32
win32=$build_root/win32

# A toolchain's flags reach only a new cache: a changed toolchain file starts afresh.
toolchain=$root/cmake/toolchain-bench32.cmake
if [[ ! -f $bench32/build.ninja || $toolchain -nt $bench32/CMakeCache.txt ]]; then
    cmake --fresh -S "$root" -B "$bench32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
fi
echo "bench: building the bench32 benchmarks" >&2
cmake --build "$bench32" --target hud_frame_bench gps_frame_bench png_bench compose_bench >/dev/null
cmake --build "$win32" --target render_bench panel qelmora tovik >/dev/null

wine=$win32/wine-run
render_bench=$win32/bench/render_bench.exe
hud=$win32/hud/qelmora.gau
# The full display (mode 1) with the guidance cue: clicks on the mode-cycle
# and guidance-cue mouse areas before the first frame.
clicks=(--click 0:120,70 --click 0:512,300)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Every line of every part goes to the screen and to this log, whose ratio
# lines the end gathers.
log=$scratch/bench.log
{
echo
echo "== 1. Module frame cost (bench32: gcc -m32 -O2, no sanitizers)"
"$bench32/bench/hud_frame_bench" flights/approach.csv
"$bench32/bench/gps_frame_bench" flights/gps-leg.csv

echo
echo "== 2. Rendering (the panel's code, win32 build under Wine, $(nproc) cores)"
"$wine" "$render_bench" fps "$hud" flights/approach.csv "${clicks[@]}"
# The PNG encoder alone (bench32), on frames the panel rendered: one in 40 of the approach.
"$wine" "$win32/panel/panel.exe" render "$hud" --flight flights/approach.csv --out "$scratch/frames" --every 40 \
    --scene --mode 1 "${clicks[@]}" >/dev/null 2>"$scratch/render.err" ||
    { echo "bench: panel render failed:" >&2; tail -n 3 "$scratch/render.err" >&2; exit 1; }
"$bench32/bench/png_bench" "$scratch"/frames/frame-*.png
# The frames render_bench draws, drawn again by the compositor alone (bench32), for its instructions a frame.
"$wine" "$render_bench" fps "$hud" flights/approach.csv "${clicks[@]}" --capture "$scratch/approach.cap" >/dev/null
"$bench32/bench/compose_bench" "$scratch/approach.cap"
rm -f "$scratch/approach.cap"

echo
echo "== 3. Threads: panel render --video - over the approach (one frame in three), medians of 3 runs"
panel=$win32/panel/panel.exe
video=(render "$hud" --flight flights/approach.csv --every 3 --scene --mode 1 --click 0:512,300 --video -)
# seconds_once ARGS...: the time of one run of panel.exe with ARGS, its video dropped.
seconds_once() {
    local start
    start=$(date +%s.%N)
    "$wine" "$panel" "$@" >/dev/null 2>"$scratch/render.err" ||
        { echo "bench: panel $* failed:" >&2; tail -n 3 "$scratch/render.err" >&2; return 1; }
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }'
}
# Each round runs every count once, so that a busy moment of a shared
# machine falls on all of them alike; each figure is the median of its three.
settings=(default 1 2 4 8 "$(nproc)")
declare -A times=()
for round in 1 2 3; do
    for n in "${settings[@]}"; do
        if [[ $n == default ]]; then t=$(seconds_once "${video[@]}"); else t=$(seconds_once "${video[@]}" --threads "$n"); fi
        [[ -n $t ]] || exit 1
        times[$n]+="$t "
    done
done
median_of() { printf '%s\n' ${times[$1]} | sort -g | sed -n 2p; }
default_s=$(median_of default)
printf '  %-24s %8.2f s\n' "default thread count" "$default_s"
best_s="" best_n=""
for n in "${settings[@]:1}"; do
    s=$(median_of "$n")
    printf '  %-24s %8.2f s\n' "--threads $n" "$s"
    if [[ -z $best_s ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s best_n=$n; fi
done
awk -v d="$default_s" -v b="$best_s" -v n="$best_n" 'BEGIN {
    printf "ratio default-threads/best: %.2f (goal <= 1.1)  default %.2f s, floor: best %.2f s (--threads %s)\n",
        d / b, d, b, n }'

echo
echo "== 4. Scale: the module in order, drawing on all cores, frames handed on and dropped"
# A flight of N frames: the approach's header, then its rows over and over
# (with FULL set, every cell given: the value the row keeps).
make_flight() {
    awk -v n="$1" -v full="${FULL:-}" -F, '
        /^[[:space:]]*#/ || /^[[:space:]]*$/ { next }
        !header { print; header = 1; columns = NF; next }
        !full { rows[count++] = $0; next }
        {
            for (i = 1; i <= columns; i++) if ($i != "") kept[i] = $i
            line = kept[1]
            for (i = 2; i <= columns; i++) line = line "," kept[i]
            rows[count++] = line
        }
        END { for (i = 0; i < n; i++) print rows[i % count] }' flights/approach.csv >"$2"
}
printf '  %-10s %10s %12s %14s %14s\n' frames seconds "us/frame" "x per frame" "peak memory"
base="" peaks=()
for n in 1000 10000 100000; do
    make_flight "$n" "$scratch/flight-$n.csv"
    line=$("$wine" "$render_bench" stream "$hud" "$scratch/flight-$n.csv" "${clicks[@]}")
    # "N frames S s R fps peak M MB"
    read -r frames _ seconds _ _ _ _ peak _ <<<"$line"
    per_frame=$(awk -v s="$seconds" -v n="$frames" 'BEGIN { printf "%.1f", s * 1e6 / n }')
    [[ -z $base ]] && base=$per_frame
    peaks+=("$peak MB at $frames frames")
    ratio=$(awk -v p="$per_frame" -v b="$base" 'BEGIN { printf "%.2f", p / b }')
    printf '  %-10s %10s %12s %14s %11s MB\n' "$frames" "$seconds" "$per_frame" "$ratio" "$peak"
    rm -f "$scratch/flight-$n.csv"
done
echo "  memory: $(IFS=,; echo "${peaks[*]}" | sed 's/,/, /g') (the flight is read as the module runs)"
echo "  a 10-hour flight against a short one, every cell of their 36 columns given (module on every frame, 1,000 frames drawn):"
for n in 1000 648000; do
    FULL=1 make_flight "$n" "$scratch/full-$n.csv"
    every=$((n / 1000))
    line=$("$wine" "$render_bench" stream "$hud" "$scratch/full-$n.csv" --every "$every" "${clicks[@]}")
    read -r frames _ seconds _ _ _ _ peak _ <<<"$line"
    printf '  %-10s %10s s %28s %11s MB   (file %s MB)\n' "$frames" "$seconds" "" "$peak" \
        "$(awk -v b="$(stat -c %s "$scratch/full-$n.csv")" 'BEGIN { printf "%.0f", b / 1048576 }')"
    rm -f "$scratch/full-$n.csv"
done

echo
echo "== 5. Live: panel fly --live fed the recorded FlightGear approach over UDP (30 s, real time)"
summary=$(tests/live/fly_live_test.sh bench "$wine" "$win32/wineprefix" "$win32/panel/panel.exe" "$hud" \
    "$win32/gps/tovik.gau" "$scratch/live" "$root/tests/live/fixtures/bikf-approach.rows" | tail -n 1)
echo "  $summary"
# "...: R rows, B bad; F frames in S s (P a second); ...: median M ms, p99 Q ms (N frames)"
awk -v line="$summary" 'BEGIN {
    period = 1000 / 18
    if (!match(line, /\(([0-9.]+) a second\)/)) { print "  live: no summary from panel fly"; exit }
    rate = substr(line, RSTART + 1, RLENGTH - 11) + 0
    match(line, /median [0-9.]+ ms/); median = substr(line, RSTART + 7, RLENGTH - 10) + 0
    match(line, /p99 [0-9.]+ ms/); p99 = substr(line, RSTART + 4, RLENGTH - 7) + 0
    printf "ratio live-latency-median/frame: %.2f (goal <= 0.5)  median %.1f ms, floor: the frame period %.1f ms\n", median / period, median, period
    printf "ratio live-latency-p99/frame: %.2f (goal <= 1)  p99 %.1f ms: a row shown by the next frame\n", p99 / period, p99
    printf "ratio live-frame-rate-held: %.2f (goal >= 0.95)  %.2f of 18 frames a second\n", rate / 18, rate
}'

} | tee "$log"

echo
echo "== Goals"
# "ratio NAME: VALUE (goal OP LIMIT) ...": met or missed, each named.
awk '/^ratio / {
    name = $2; sub(/:$/, "", name); value = $3; op = $5; limit = $6; sub(/\)$/, "", limit)
    met = op == "<=" ? value + 0 <= limit + 0 : value + 0 >= limit + 0
    printf "  %-24s %8s  goal %s %-6s %s\n", name, value, op, limit, met ? "met" : "MISSED"
    if (!met) missed = missed " " name
    count++
}
END {
    if (count == 0) print "  no ratio lines (a part failed?)"
    else if (missed == "") print "  every goal met"
    else print "  missed:" missed
}' "$log"
