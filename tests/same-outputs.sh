#!/usr/bin/env bash
# same-outputs.sh - whether two builds of the panel and its modules make the
# same outputs: the same pixels, the same bytes.
#
#   tests/same-outputs.sh [--every N] [--keep DIR] [--wine-run FILE] DIST_A DIST_B
#
# Each DIST is a folder as ./run build leaves dist/: panel.exe, qelmora.gau
# and tovik.gau. Through each in turn (copied to the same place, so that the
# paths the listings print are the same) it writes:
#   - `info` of both modules and of the example aircraft's panel;
#   - every sample flight (flights/*.csv) through the HUD in mode 1 over the
#     outside view with the guidance cue switched on, one frame in N
#     (default 4), and the approach again in mode 2 stepping through the
#     modes with clicks;
#   - every sample flight through the GPS dial, every frame (the GPS leg
#     among them);
#   - the example aircraft's panel through the approach, one frame in 30;
# each render with its events.log. Then it compares the two sets file by
# file and lists every file that differs or exists in one set only: PNG
# files by their pixels (ImageMagick's identify), as the encoder may lay
# out the same picture in other bytes, every other file byte for byte.
# Exit status 0 when all are the same, 1 when any differs, 2 on bad usage.
#
# Compare a branch against a build of main at its rebase point, e.g.
#   mkdir -p /tmp/main && git archive main | tar -x -C /tmp/main && (cd /tmp/main && ./run build)
#   tests/same-outputs.sh /tmp/main/dist dist
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
every=4
keep=
wine_run=$root/build/win32/wine-run
usage() { sed -n '5p' "$0" | sed 's/^# */usage: /' >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --every) every=${2:?}; shift 2 ;;
        --keep) keep=${2:?}; shift 2 ;;
        --wine-run) wine_run=${2:?}; shift 2 ;;
        -h|--help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "same-outputs: unknown option $1" >&2; usage ;;
        *) break ;;
    esac
done
[[ $# -eq 2 ]] || usage
for d in "$1" "$2"; do
    for f in panel.exe qelmora.gau tovik.gau; do
        [[ -f $d/$f ]] || { echo "same-outputs: $d/$f not found" >&2; exit 2; }
    done
done
[[ -x $wine_run ]] || { echo "same-outputs: $wine_run not found (./run build writes it; or --wine-run)" >&2; exit 2; }
command -v identify >/dev/null || { echo "same-outputs: identify (ImageMagick) not found: ./run setup test installs it" >&2; exit 2; }
dist_a=$(cd "$1" && pwd)
dist_b=$(cd "$2" && pwd)

work=${keep:-$(mktemp -d /tmp/same-outputs.XXXXXX)}
mkdir -p "$work"
[[ -n $keep ]] || trap 'rm -rf "$work"' EXIT

cue=512,300        # the guidance cue's switch
mode_area=120,70   # cycles the display mode

# panel ARGS...: runs the panel, its progress kept quiet; what it says on
# stderr is shown when it fails.
panel() {
    "$wine_run" "$work/dist/panel.exe" "$@" 2>"$work/stderr.txt" || {
        echo "same-outputs: failed: panel $*" >&2
        cat "$work/stderr.txt" >&2
        return 1
    }
}

# render_all DIST OUT: every output of one build into OUT.
render_all() {
    local dist=$work/dist out=$2
    rm -rf "$dist" "$out"
    mkdir -p "$dist" "$out"
    cp "$1/panel.exe" "$1/qelmora.gau" "$1/tovik.gau" "$dist/"
    (
        cd "$root"
        panel info "$dist/qelmora.gau" >"$out/info-qelmora.txt"
        panel info "$dist/tovik.gau" >"$out/info-tovik.txt"
        panel info --panel examples/aircraft/panel/panel.cfg --gauges "$dist" >"$out/info-panel.txt"
        local flight name
        for flight in flights/*.csv; do
            name=$(basename "$flight" .csv)
            echo "same-outputs: $name" >&2
            panel render "$dist/qelmora.gau" --flight "$flight" --out "$out/hud-$name" \
                --every "$every" --mode 1 --scene --click "0:$cue" >/dev/null
            panel render "$dist/tovik.gau" --flight "$flight" --out "$out/gps-$name" >/dev/null
        done
        panel render "$dist/qelmora.gau" --flight flights/approach.csv --out "$out/hud-modes" \
            --every $((every * 5)) --mode 2 --click "1500:$mode_area" --click "3000:$mode_area" \
            --click "4000:940,40:right" >/dev/null
        panel render --panel examples/aircraft/panel/panel.cfg --gauges "$dist" \
            --flight flights/approach.csv --out "$out/aircraft" --every 30 --scene --mode 1 \
            --click "30:$cue" >/dev/null
    )
}

echo "same-outputs: through $dist_a" >&2
render_all "$dist_a" "$work/a"
echo "same-outputs: through $dist_b" >&2
render_all "$dist_b" "$work/b"

count=$(cd "$work/a" && find . -type f | wc -l)
diff -rq "$work/a" "$work/b" >"$work/byte-differences.txt" || true
# PNG files whose bytes differ are the same when their pixels are.
sed -n 's/^Files \(.*\.png\) and \(.*\.png\) differ$/\1\t\2/p' "$work/byte-differences.txt" >"$work/png-pairs.txt"
grep -v '\.png differ$' "$work/byte-differences.txt" >"$work/differences.txt" || true
if [[ -s $work/png-pairs.txt ]]; then
    echo "same-outputs: $(wc -l <"$work/png-pairs.txt") PNG files differ in their bytes: comparing their pixels" >&2
    # signatures COLUMN SET: "NAME SIGNATURE" of every listed file of one set, NAME within the set;
    # four identify at once, each into a file of its own (their lines would mix in one pipe).
    signatures() {
        local out=$work/signatures-$2
        rm -rf "$out" && mkdir -p "$out"
        cut -f"$1" "$work/png-pairs.txt" |
            xargs -d '\n' -n 50 -P 4 sh -c 'identify -format "%i %#\n" "$@" >"$(mktemp -p "$0")"' "$out"
        cat "$out"/* | sed "s#^$work/$2/##" | sort
    }
    signatures 1 a >"$work/pixels-a.txt"
    signatures 2 b >"$work/pixels-b.txt"
    # NAME SIGNATURE_A SIGNATURE_B for every pair, "-" where identify could not read the file.
    cut -f1 "$work/png-pairs.txt" | sed "s#^$work/a/##" | sort >"$work/png-names.txt"
    join -a 1 -e - -o 0,2.2 "$work/png-names.txt" "$work/pixels-a.txt" |
        join -a 1 -e - -o 0,1.2,2.2 - "$work/pixels-b.txt" |
        awk -v w="$work" '$2 == "-" || $3 == "-" || $2 != $3 { print "Pixels of " w "/a/" $1 " and " w "/b/" $1 " differ" }' \
            >>"$work/differences.txt"
fi
if [[ ! -s $work/differences.txt ]]; then
    echo "same-outputs: all $count files the same"
    exit 0
fi
echo "same-outputs: $(wc -l <"$work/differences.txt") of $count files differ:"
sed "s#$work/##g" "$work/differences.txt" | head -50
[[ -n $keep ]] && echo "same-outputs: both sets are in $work/a and $work/b"
exit 1
