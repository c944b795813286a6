#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under Xvfb: starts with the simulated instrument (its caption, the real X window
# title, ends in "-1S" and the model), shows a trace that changes, closes on SIGTERM with exit
# code 0 and writes the preferences. Without a display the program says so in one line, and
# --help / --version need none.
set -euo pipefail
bin_dir=${1:?program folder (build/bin)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bin_dir" "$work/home"

# No display at all: one line, no toolkit message; --help and --version still answer.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/home/ORV_5800" --home "$work/home" 2>&1 || true)
[[ "$out" == "ORV_5800: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under xvfb-run, or use orv5800-cli for work without a window" ]] \
    || { echo "unexpected start without a display: $out"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/home/ORV_5800" --version | grep -qx 'ORV_5800 2.10' \
    || { echo "--version without a display"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/home/ORV_5800" --help | grep -q '^usage: ORV_5800' \
    || { echo "--help without a display"; exit 1; }

# The instance number is the lowest free one: another copy running on this machine makes it -2.
expected_title='"Talvor RTM5800 V2\.10C  -[0-9]+S      Oscilloscope  100M"'
cat > "$work/run.sh" <<SCRIPT
set -u
"$work/home/ORV_5800" --simulate --home "$work/home" > "$work/app.log" 2>&1 &
pid=\$!
# The simulated instrument identifies itself: the X window carries the full caption, nothing
# appended by the toolkit.
for i in \$(seq 300); do
    xwininfo -root -tree 2>/dev/null | grep -E '$expected_title' > "$work/title" && break
    sleep 0.1
done
sleep 1
import -window root "$work/a.png"
sleep 0.5
import -window root "$work/b.png"
kill -TERM \$pid
wait \$pid
echo \$? > "$work/exit_code"
SCRIPT
before=$(stat -c %Y "$work/home/setup/usp.vit" 2>/dev/null || echo 0)
sleep 1
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh"
code=$(cat "$work/exit_code")
[[ "$code" == 0 ]] || { echo "exit code $code"; cat "$work/app.log"; exit 1; }
[[ -s "$work/title" ]] || { echo "no X window titled exactly $expected_title"; cat "$work/app.log"; exit 1; }
[[ $(stat -c %s "$work/home/setup/usp.vit") == 344 ]] || { echo "usp.vit not 344 bytes"; exit 1; }
[[ $(stat -c %Y "$work/home/setup/usp.vit") -gt $before ]] || { echo "usp.vit not written"; exit 1; }
[[ $(stat -c %s "$work/home/setup/logic_usp.vit") == 48 ]] || { echo "logic_usp.vit not 48 bytes"; exit 1; }
diff_pixels=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
echo "pixels changed between the captures: $diff_pixels"
[[ "${diff_pixels%% *}" =~ ^[0-9]+$ ]] && (( ${diff_pixels%% *} > 100 )) || { echo "trace did not change"; exit 1; }
