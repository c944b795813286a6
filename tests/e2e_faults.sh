#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under Xvfb against the simulator daemon, driven and watched through its own
# remote-control port:
#  1. Normal at 50 ms/div (streamed, software trigger) with the user's ranges; the daemon stops
#     (the instrument is unplugged: its socket goes away) and starts again on the same folder with
#     cleared registers (plugged in again). Meanwhile the window shows the search dialog; after it
#     the trace runs in Normal with the same settings, and the new instrument's register log shows
#     them sent again.
#  2. An instrument whose link injects garbage before every third packet and a wrong length into
#     every fourth data packet, in Normal: at block time bases the trace keeps coming
#     (resynchronisations are counted from the stop / run pairs in the register log); at a
#     streamed one no frame can complete and the window reports the link errors.
# Screenshots of each state are kept in $ORV_FAULT_SHOTS when it names a folder.
set -euo pipefail
bin_dir=${1:?program folder (build/bin)}
work=$(mktemp -d)
# A daemon left behind would hold CTest's output pipe open until the test's timeout.
trap 'pkill -f -- "--dir $work/devs" || true; rm -rf "$work"' EXIT
cp -r "$bin_dir" "$work/home"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# One SCPI exchange per call; a query prints its answer (a binary block as its SHA-1).
cat > "$work/scpi.py" <<'PY'
import hashlib, socket, sys
port, commands = int(sys.argv[1]), sys.argv[2:]
with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
    f = s.makefile("rb")
    for c in commands:
        s.sendall(c.encode() + b"\n")
        if "?" not in c:
            continue
        head = f.read(1)
        if head == b"#":
            n = int(f.read(1))
            data = f.read(int(f.read(n)))
            f.readline()
            print(hashlib.sha1(data).hexdigest())
        else:
            print((head + f.readline()).decode().strip())
PY

cat > "$work/run.sh" <<SCRIPT
set -euo pipefail
work="$work"
port=$port
sim="\$work/home/rtm5800-sim"
scpi() { python3 "\$work/scpi.py" "\$port" "\$@"; }
fail() { echo "FAIL: \$*"; import -window root "\$work/fail.png" || true; exit 1; }
shot() { import -window root "\$work/\$1.png"; }
# Waits up to \$1 seconds for the command \$2... to succeed.
wait_for() {
    local t=\$1; shift
    for _ in \$(seq \$((t * 5))); do "\$@" && return 0; sleep 0.2; done
    return 1
}
connected() { [[ \$(scpi ':TRIG:STAT?' 2>/dev/null) =~ ^(RUN|TD|WAIT)\$ ]]; }
# A window with this caption is on the screen (a hidden one is unmapped).
shown() {
    local id
    for id in \$(xwininfo -root -tree 2>/dev/null | awk -v n="\"\$1\":" '\$2 == n { print \$1 }'); do
        xwininfo -id "\$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}
searching() { shown RTM5800; }
# The trace changes \$1 times within \$2 seconds.
trace_runs() {
    local want=\$1 end=\$((SECONDS + \$2)) last="" changes=0 now
    while (( SECONDS < end )); do
        now=\$(scpi ':WAV:DATA?' 2>/dev/null || true)
        if [[ -n "\$now" && "\$now" != "\$last" ]]; then
            [[ -n "\$last" ]] && changes=\$((changes + 1))
            last=\$now
            (( changes >= want )) && return 0
        fi
        sleep 0.3
    done
    echo "the trace changed \$changes times in \$2 s"
    return 1
}
# Register writes after the last initialisation (it enters the scope mode with 170 = 0).
after_init() { awk '\$1 !~ /^#/ { print \$2, \$3 }' "\$1" | awk '{ l[NR] = \$0 } \$0 == "170 0" { s = NR } END { for (i = s + 1; i <= NR; i++) print l[i] }'; }
last_value() { after_init "\$1" | awk -v r="\$2" '\$1 == r { v = \$2 } END { print v }'; }

app=; sim_pid=
# (Under set -e a failing kill of a program that already died would end the trap early.)
trap '[[ -n "\$app" ]] && { kill \$app 2>/dev/null || true; }; [[ -n "\$sim_pid" ]] && { kill \$sim_pid 2>/dev/null || true; }; true' EXIT
start_sim() { "\$sim" --dir "\$work/devs" --model 1 --log-registers "\$work/\$1.log" --quiet "\${@:2}" & sim_pid=\$!; }
stop_sim() { kill -TERM \$sim_pid; wait \$sim_pid || true; sim_pid=; }

# ---- 1. unplug and replug while streaming in Normal
start_sim plug1
ORBLINK_DEVICE_DIR="\$work/devs" "\$work/home/ORV_5800" --home "\$work/home" --scpi=\$port > "\$work/app.log" 2>&1 &
app=\$!
wait_for 60 connected || fail "no connection to the daemon"
scpi ':TIM:SCAL 0.05' ':CHAN1:SCAL 0.5' ':CHAN2:SCAL 0.2' ':TRIG:SWE NORM'
settings_before=\$(scpi ':TIM:SCAL?' ':CHAN1:SCAL?' ':CHAN2:SCAL?' ':TRIG:SWE?' | tr '\n' ' ')
trace_runs 2 30 || fail "no trace in Normal at 50 ms/div"
shot 1-streaming
stop_sim
wait_for 30 searching || fail "no search dialog after the unplug"
shot 2-unplugged
[[ \$(scpi ':TRIG:STAT?') == STOP ]] || fail "the trigger status while unplugged is not STOP"
start_sim plug2
wait_for 60 connected || fail "no reconnection after the replug"
wait_for 10 eval '! searching' || fail "the search dialog stays after the replug"
settings_after=\$(scpi ':TIM:SCAL?' ':CHAN1:SCAL?' ':CHAN2:SCAL?' ':TRIG:SWE?' | tr '\n' ' ')
[[ "\$settings_after" == "\$settings_before" ]] || fail "settings before the unplug: \$settings_before; after: \$settings_after"
trace_runs 2 30 || fail "no trace after the replug"
shot 3-replugged
kill -0 \$app || fail "the program ended"
# The new instrument was sent the user's settings: 50 ms/div streams (run code 5), and the
# time-base code of 50 ms/div is the one the first instrument had last.
[[ \$(last_value "\$work/plug2.log" 15) == 5 ]] || fail "the instrument was not set streaming again"
for r in 153 154 160; do
    [[ \$(last_value "\$work/plug2.log" \$r) == \$(last_value "\$work/plug1.log" \$r) ]] || fail "register \$r differs after the replug"
done
# 161 carries both channels' gain stages (mask 0xC3) besides bits the initialisation sets.
(( (\$(last_value "\$work/plug2.log" 161) & 0xC3) == (\$(last_value "\$work/plug1.log" 161) & 0xC3) )) \
    || fail "the gain stages differ after the replug"
echo "unplug / replug: \$settings_after"

# ---- 2. garbage and bad lengths on the link (connected at a block time base)
scpi ':TIM:SCAL 0.001'
stop_sim
start_sim garbage --garbage-every 3 --bad-length-every 4
wait_for 60 connected || fail "no reconnection to the faulty link"
for scale in 0.001 0.005; do
    scpi ":TIM:SCAL \$scale" ':TRIG:SWE NORM'
    lines=\$(wc -l < "\$work/garbage.log")
    start=\$SECONDS
    trace_runs 4 60 || fail "the trace stopped on the faulty link at \$scale s/div"
    span=\$((SECONDS - start))
    resyncs=\$(tail -n +\$((lines + 1)) "\$work/garbage.log" | awk '\$1 !~ /^#/ { if (\$2 == 15 && prev == "15 0" && \$3 != 0) n++; prev = \$2 " " \$3 } END { print n + 0 }')
    echo "faulty link at \$scale s/div: 4 new traces in \${span} s, \$resyncs resynchronisations"
done
shot 4-faulty-link
# At 50 ms/div a frame needs several clean packets in a row, which this link never delivers: the
# general error window (caption "Error") says the link is broken.
error_shown() { shown Error; }
error_shown && fail "the link was reported broken while traces came"
scpi ':TIM:SCAL 0.05'
wait_for 60 error_shown || fail "no link-error window at 50 ms/div"
shot 5-link-errors
kill -0 \$app || fail "the program ended"

kill -TERM \$app
wait \$app && echo 0 > "\$work/exit_code" || echo \$? > "\$work/exit_code"
app=
stop_sim
sim_pid=
SCRIPT

status=0
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" || status=$?
if [[ -n "${ORV_FAULT_SHOTS:-}" ]]; then
    mkdir -p "$ORV_FAULT_SHOTS"
    cp "$work"/*.png "$ORV_FAULT_SHOTS"/ 2>/dev/null || true
fi
if (( status != 0 )); then
    cat "$work/app.log"
    exit "$status"
fi
[[ $(cat "$work/exit_code") == 0 ]] || { echo "exit code $(cat "$work/exit_code")"; cat "$work/app.log"; exit 1; }
