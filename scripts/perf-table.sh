#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One run of the performance figures, each as a ratio to its target (below 1 is within target):
#   - the application at 25 frames/s against the simulator daemon under Xvfb: CPU share of one
#     core and resident memory, main window alone, then with FFT, X-Y and the measurement panel
#   - the engine, render, measurement statistics, FFT and device-path benchmarks, and Autoset's
#     time per case
# The simulator runs as its own process, so its CPU is not counted as the application's. On a
# shared machine the CPU figures are inflated by the other load; the load average is printed.
# Usage: scripts/perf-table.sh [seconds per window measurement, default 20]
# PERF_SCREENSHOT=FILE.png keeps a picture of the screen with the analysis windows open;
# PERF_NO_BENCH=1 measures the application only.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-20}
BIN=build/bin
for tool in xvfb-run xdotool; do command -v $tool >/dev/null || { echo "perf-table: $tool missing"; exit 1; }; done
[[ -x $BIN/ORV_5800 && -x $BIN/bench_link ]] || { echo "perf-table: build first (scripts/build.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BIN" "$work/home"
table="$work/table"

row() { printf '%-46s %14s %12s %8s\n' "$1" "$2" "$3" "$4" >>"$table"; }
ratio() { awk -v v="$1" -v t="$2" 'BEGIN { printf "%.3f", v / t }'; }
inverse_ratio() { awk -v v="$1" -v t="$2" 'BEGIN { printf "%.3f", t / v }'; }

# ---- the application under Xvfb ------------------------------------------------------------
cat >"$work/app.sh" <<EOF
set -eu
export ORBLINK_DEVICE_DIR="$work/devices"
"$BIN/rtm5800-sim" --dir "$work/devices" --model 1 --quiet &
sim=\$!
sleep 1
"$work/home/ORV_5800" --home "$work/home" &
app=\$!
ticks=\$(getconf CLK_TCK)
measure() { # label: CPU share of one core and resident MB over SECONDS_EACH
    local a b rss
    a=\$(awk '{print \$14 + \$15}' /proc/\$app/stat)
    sleep $SECONDS_EACH
    b=\$(awk '{print \$14 + \$15}' /proc/\$app/stat)
    rss=\$(awk '/VmRSS/ {print \$2}' /proc/\$app/status)
    echo "\$1 \$(awk -v d=\$((b - a)) -v t=\$ticks 'BEGIN { printf "%.4f", d / t / $SECONDS_EACH }') \$(awk -v k=\$rss 'BEGIN { printf "%.1f", k / 1024 }')"
}
sleep 6
measure main
main=\$(xdotool search --onlyvisible --name '^Talvor' | head -1)
# The tool bar's FFT and X-Y Plot buttons (1280 x 800 screen, window maximised); the
# measurement panel is open already.
for x in 446 497; do
    xdotool windowraise "\$main" 2>/dev/null || true
    xdotool mousemove \$x 38 click 1
    sleep 1
done
xdotool mousemove 640 790
sleep 3
[ -n "${PERF_SCREENSHOT:-}" ] && import -window root "${PERF_SCREENSHOT:-}"
echo "windows \$(for w in \$(xdotool search --onlyvisible --class . 2>/dev/null); do xdotool getwindowname \$w; done | sort -u | paste -sd,)"
measure analysis
kill -TERM \$app; wait \$app || true
kill -TERM \$sim; wait \$sim || true
EOF
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/app.sh" >"$work/app.out" 2>"$work/app.err" || true
read -r _ main_cpu main_rss < <(grep '^main ' "$work/app.out" || echo "main 0 0")
read -r _ an_cpu an_rss < <(grep '^analysis ' "$work/app.out" || echo "analysis 0 0")

printf '%-46s %14s %12s %8s\n' "figure" "value" "target" "ratio" >"$table"
row "ORV_5800 main window: CPU of one core" "$main_cpu" "0.10" "$(ratio "$main_cpu" 0.10)"
row "ORV_5800 main window: resident MB" "$main_rss" "100" "$(ratio "$main_rss" 100)"
row "ORV_5800 + FFT, X-Y, measurements: CPU" "$an_cpu" "0.10" "$(ratio "$an_cpu" 0.10)"
row "ORV_5800 + FFT, X-Y, measurements: MB" "$an_rss" "100" "$(ratio "$an_rss" 100)"

# ---- benchmarks ----------------------------------------------------------------------------
bench() { # name, min time: the figures into $work/name.json
    "$BIN/$1" --benchmark_min_time="${2:-0.5}" --benchmark_out="$work/$1.json" --benchmark_out_format=json >/dev/null 2>&1
}
counter() { # json, benchmark name, counter
    python3 -c 'import json,sys
d = json.load(open(sys.argv[1]))
for b in d["benchmarks"]:
    if b["name"] == sys.argv[2]:
        print(b[sys.argv[3]]); break' "$@"
}
[ -n "${PERF_NO_BENCH:-}" ] && { cat "$table"; cat "$work/app.out"; exit 0; }
bench bench_engine
fps=$(counter "$work/bench_engine.json" BM_BlockFrames frames_per_s)
row "engine: block frames/s (>= 6500, USB 2.0 link)" "$(printf %.0f "$fps")" "6500" "$(inverse_ratio "$fps" 6500)"
bench bench_render
pct=$(counter "$work/bench_render.json" BM_TimeRender_LinePath pct_of_40ms)
row "render: 1920x1080 frame, % of 40 ms" "$(printf %.2f "$pct")" "25" "$(ratio "$pct" 25)"
# CPU milliseconds of one frame: the 4K trace picture and the logic view at both zooms
for case in TimeRender_LinePath4K:1.5 LogicRender_Zoom1:1 LogicRender_Zoom1Of128:1; do
    name=${case%%:*} goal=${case#*:}
    ms=$(awk -v p="$(counter "$work/bench_render.json" "BM_$name" pct_of_40ms)" 'BEGIN { printf "%.3f", p * 0.4 }')
    row "render: $name, ms" "$ms" "$goal" "$(ratio "$ms" "$goal")"
done
bench bench_statistics
for case in StatisticsOfAMeasuredFrame MeasurementsAndStatistics; do
    pct=$(counter "$work/bench_statistics.json" "BM_$case" pct_of_40ms)
    row "statistics: $case, % of 40 ms" "$(printf %.3f "$pct")" "1" "$(ratio "$pct" 1)"
done
bench bench_fft
ours=$(counter "$work/bench_fft.json" BM_Ours cpu_time)
fftw=$(counter "$work/bench_fft.json" BM_Fftw cpu_time)
row "FFT: our time / FFTW's" "$(ratio "$ours" "$fftw")" "1" "$(ratio "$ours" "$fftw")"
bench bench_link 1
for case in EnginePattern/replay_packet EnginePattern/replay_full EnginePattern/simulator LargeReads/replay_full; do
    x=$(counter "$work/bench_link.json" "$case/real_time" x_usb2)
    row "link: $case, x_usb2 (>= 1)" "$(printf %.2f "$x")" "1" "$(inverse_ratio "$x" 1)"
done

# Autoset per case of its test table: 1.5 s at most for 50 Hz and faster, no limit below.
bench bench_autoset
while read -r name seconds limited; do
    if [ "$limited" = 1 ]; then
        row "autoset: $name, s" "$(printf %.2f "$seconds")" "1.5" "$(ratio "$seconds" 1.5)"
    else
        row "autoset: $name, s (slow or no signal)" "$(printf %.2f "$seconds")" "-" "-"
    fi
done < <(python3 -c 'import json,sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"].startswith("BM_Autoset/"):
        print(b["name"].split("/")[1], b["seconds"], 1 if b["of_limit"] > 0 else 0)' "$work/bench_autoset.json")

echo "RTM5800 performance table, $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
cat "$table"
grep "^windows " "$work/app.out" | sed "s/^windows /windows open for the second figure: /" || true
