#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decoding against sigrok-cli on the same 1-Msample captures (UART and I2C at 1 MS/s):
# bench_decode writes the captures as raw samples and measures our session's CPU time;
# sigrok-cli decodes the same bytes in one run each, its CPU time (user + system) taken the same
# way. Prints both and the ratio (sigrok-cli / ours; above 1: ours needs less), also with
# sigrok-cli's fixed start-up (a run on a 1000-sample file) taken off. CPU time, not wall time:
# the machine may be busy with other work.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ORV_BENCH_DECODE_DIR=$dir "$build/bin/bench_decode" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null >"$dir/ours.csv"
cpu_seconds() { # user + system seconds of a command, least of three
    local best=""
    for _ in 1 2 3; do
        local t
        t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$best"
}
# Our stacks map A and B; sigrok-cli's raw input names the same two channels 0 and 1.
for case in "uart DecodeUart1Msample uart:baudrate=115200:rx=1" "i2c DecodeI2c1Msample i2c:scl=0:sda=1"; do
    set -- $case
    ours_ms=$(grep "BM_$2/manual_time_median" "$dir/ours.csv" | cut -d, -f3)
    head -c 1000 "$dir/$1.bin" >"$dir/$1.small"
    theirs=$(cpu_seconds sigrok-cli -I binary:numchannels=2:samplerate=1000000 -i "$dir/$1.bin" -P "$3")
    startup=$(cpu_seconds sigrok-cli -I binary:numchannels=2:samplerate=1000000 -i "$dir/$1.small" -P "$3")
    awk -v n="$1" -v o="$ours_ms" -v t="$theirs" -v s="$startup" 'BEGIN {
        printf "%s: ours %.0f ms CPU, sigrok-cli %.0f ms CPU (start-up %.0f ms): ratio %.2f, without its start-up %.2f\n",
            n, o, t * 1000, s * 1000, t * 1000 / o, (t - s) * 1000 / o }'
done
