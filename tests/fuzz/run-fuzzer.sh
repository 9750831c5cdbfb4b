#!/usr/bin/env bash
# run-fuzzer.sh FUZZER CORPUS SECONDS WORK [LIBFUZZER OPTIONS...]
#
# Runs one fuzz target for SECONDS, starting from the inputs in CORPUS (read
# only) and keeping what it finds in WORK/found; a crash, a sanitizer report
# or a failed check leaves the input in WORK/ and fails the run.
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3 work=$4
shift 4
mkdir -p "$corpus" "$work/found"
rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/found" "$corpus" || status=$?
if [[ $status != 0 ]]; then
    echo "run-fuzzer: $(basename "$fuzzer") failed (exit $status); the input is in $work/" >&2
    echo "run-fuzzer: reproduce with: $fuzzer $work/<crash-file>" >&2
fi
exit $status
