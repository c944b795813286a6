#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Soak run (not part of CI): the window under Xvfb against the simulator daemon at the model's
# fastest time base for a long time, sampled every minute. Prints a table and a verdict:
#   - resident memory (VmRSS) after the first minutes against the end: must stay flat
#   - CPU share of one core, thread count and open descriptors: must stay level
#   - the trace keeps changing (a hash of the waveform a remote client reads) and the instrument's
#     packets per second over the whole run (the simulator prints its count when it ends)
#   - the time a remote query waits for the main thread: a queue that grows shows here first
#   - packets the simulator dropped (it prints the count when it ends): must be 0
# Usage: scripts/soak.sh [MINUTES, default 30] [sample seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-30}
EVERY=${2:-60}
BIN=build/bin
command -v xvfb-run >/dev/null || { echo "soak: xvfb-run missing (scripts/install-deps.sh)"; exit 1; }
[[ -x $BIN/ORV_5800 && -x $BIN/rtm5800-sim ]] || { echo "soak: build first (scripts/build.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BIN" "$work/home"
port=$((20000 + RANDOM % 20000))

cat >"$work/run.sh" <<EOF
set -eu
export ORBLINK_DEVICE_DIR="$work/devices"
"$BIN/rtm5800-sim" --dir "$work/devices" --model 1 2>"$work/sim.err" &
sim=\$!
sleep 1
"$work/home/ORV_5800" --home "$work/home" --scpi=$port >"$work/app.log" 2>&1 &
app=\$!
ask() { # one query on a fresh connection; prints the answer and the wait in ms
    local t0 t1 answer
    t0=\$(date +%s%N)
    exec 3<>/dev/tcp/127.0.0.1/$port || { echo "- -1"; return; }
    printf '%s\n' "\$1" >&3
    IFS= read -r -t 10 answer <&3 || answer=-
    exec 3>&-
    t1=\$(date +%s%N)
    echo "\$answer \$(( (t1 - t0) / 1000000 ))"
}
for i in \$(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.2; done
sleep 3
ask ':TIM:SCAL 1e-9' >/dev/null
ask ':TRIG:SWE AUTO' >/dev/null
ask ':WAV:FORM ASC' >/dev/null
trace() { # a hash of the trace on display, channel A
    exec 4<>/dev/tcp/127.0.0.1/$port || { echo none; return; }
    printf ':WAV:FORM ASC;:WAV:SOUR CHAN1;:WAV:DATA?\n' >&4
    local line; IFS= read -r -t 10 line <&4 || line=
    exec 4>&-
    printf '%s' "\$line" | md5sum | cut -c1-8
}
echo "timebase \$(ask ':TIM:SCAL?')"
ticks=\$(getconf CLK_TCK)
start=\$(date +%s)
cpu0=\$(awk '{print \$14 + \$15}' /proc/\$app/stat)
last=\$(trace)
changed=0
for sample in \$(seq $(( MINUTES * 60 / EVERY ))); do
    sleep $EVERY
    kill -0 \$app 2>/dev/null || { echo "ended early"; break; }
    cpu1=\$(awk '{print \$14 + \$15}' /proc/\$app/stat)
    now=\$(trace)
    [ "\$now" != "\$last" ] && [ "\$now" != none ] && changed=1 || changed=0
    last=\$now
    rss=\$(awk '/VmRSS/ {print \$2}' /proc/\$app/status)
    threads=\$(awk '/Threads/ {print \$2}' /proc/\$app/status)
    fds=\$(ls /proc/\$app/fd | wc -l)
    read -r vpp wait_ms < <(ask ':MEAS:VPP?')
    echo "sample \$(( \$(date +%s) - start )) \$rss \$(awk -v d=\$((cpu1 - cpu0)) -v t=\$ticks 'BEGIN { printf "%.4f", d / t / $EVERY }') \$threads \$fds \$changed \$wait_ms \$vpp"
    cpu0=\$cpu1
done
kill -TERM \$app; wait \$app || echo "app exit code \$?"
kill -TERM \$sim; wait \$sim || true
EOF
echo "soak: $MINUTES min, a sample every $EVERY s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" >"$work/out" 2>&1 || true
grep -v '^sample ' "$work/out" || true
printf '%8s %10s %8s %8s %6s %8s %10s %s\n' seconds rss_kB cpu threads fds changed query_ms vpp
awk '/^sample / { printf "%8s %10s %8s %8s %6s %8s %10s %s\n", $2, $3, $4, $5, $6, $7, $8, $9 }' "$work/out"
dropped=$(sed -n 's/.*dropped \([0-9]*\) packets.*/\1/p' "$work/sim.err" | head -1)
sent=$(sed -n 's/.*sent \([0-9]*\) packets.*/\1/p' "$work/sim.err" | head -1)
echo "simulator: ${sent:-?} packets sent ($(awk -v n="${sent:-0}" -v s=$((MINUTES * 60)) 'BEGIN { printf "%.1f", n / s }') per second), ${dropped:-?} dropped"
awk -v dropped="${dropped:--1}" '
    /^sample / { n++; rss[n] = $3; cpu += $4; moved += $7; if ($8 > qmax) qmax = $8; fds[n] = $6; thr[n] = $5 }
    END {
        if (n < 3) { print "soak: too few samples"; exit 1 }
        base = rss[3 < n ? 3 : n]; growth = rss[n] - base
        printf "resident memory: %d kB at sample 3, %d kB at the end (%+d kB, %+.2f %%)\n", base, rss[n], growth, 100 * growth / base
        printf "CPU of one core: %.4f mean; the trace changed in %d of %d samples; slowest remote query %d ms\n", cpu / n, moved, n, qmax
        printf "threads %d -> %d, descriptors %d -> %d\n", thr[1], thr[n], fds[1], fds[n]
        ok = growth * 100 < 5 * base && thr[n] == thr[1] && fds[n] == fds[1] && moved == n && qmax < 1000 && dropped == 0
        print ok ? "soak: PASS" : "soak: FAIL"
        exit ok ? 0 : 1
    }' "$work/out"
