#!/usr/bin/env bash
# interrupt_test.sh WINE_RUN PANEL_EXE MODULE - Ctrl-C as a terminal sends it:
# SIGINT to the Wine process, which Wine passes to the panel as a console
# Ctrl-C event. Interrupted in the middle of a render, the panel must say
# "panel: interrupted", exit with 130 and leave nothing it wrote: no frame,
# no temporary file, no lock, no folder it made; a user's file stays.
set -u
wine_run=$1 panel=$2 module=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
    echo "pitch,bank"
    for ((i = 0; i < 40000; ++i)); do echo "$((i % 30)),$((i % 20))"; done
} >"$dir/flight.csv"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# interrupt OUT: starts a render into $dir/OUT, sends SIGINT once it has
# written temporary files, and checks what it says and leaves.
interrupt() {
    local out=$dir/$1 log=$dir/$1.log
    "$wine_run" "$panel" render "$module" --flight "$dir/flight.csv" --out "$out" >"$log" 2>&1 &
    local pid=$!
    for ((t = 0; t < 600; ++t)); do
        compgen -G "$out/*.part" >/dev/null && break
        sleep 0.1
    done
    compgen -G "$out/*.part" >/dev/null || fail "$1: no temporary file after 60 s"
    kill -INT "$pid"
    wait "$pid"
    local code=$?
    [[ $code == 130 ]] || fail "$1: exit code $code, expected 130"
    grep -q "^panel: interrupted" "$log" || fail "$1: no 'panel: interrupted' in: $(tail -c 300 "$log")"
    grep -q "^wrote" "$log" && fail "$1: reports frames written"
}

interrupt new
[[ -e $dir/new ]] && fail "new: the folder the run made is left: $(ls -A "$dir/new" | head -5)"

mkdir "$dir/mine"
echo mine >"$dir/mine/notes.txt"
interrupt mine
left=$(ls -A "$dir/mine")
[[ $left == notes.txt ]] || fail "mine: left $(echo "$left" | head -5)"

if ((failures > 0)); then exit 1; fi
echo "interrupted twice: exit 130, nothing left"
