#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# End to end with a client nobody here wrote: pyvisa's pure-Python backend drives
# "orv5800-cli serve --simulate" over a raw socket, sets up a capture, takes single captures with
# *OPC? and *WAI and reads the waveform, the peak-to-peak voltage and its statistics.
# Usage: serve_pyvisa_test.py ORV5800_CLI PROGRAM_DIR
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import pyvisa
except ImportError:
    print("pyvisa is not installed (Debian: python3-pyvisa python3-pyvisa-py)")
    sys.exit(77)

cli, program_dir = sys.argv[1], sys.argv[2]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


help_text = subprocess.run([cli, "serve", "--help"], capture_output=True, text=True, check=True).stdout
check("127.0.0.1" in help_text and "WARNING" in help_text, "serve --help names the loopback default and warns")

home = tempfile.mkdtemp(prefix="orv_serve_pyvisa_")
server = None
try:
    shutil.copytree(os.path.join(program_dir, "setup"), os.path.join(home, "setup"))
    server = subprocess.Popen([cli, "--home", home, "serve", "--simulate", "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    first = server.stdout.readline().split()
    check(first[:4] == ["listening", "on", "127.0.0.1", "port"], "the server says where it listens: %s" % first)
    port = int(first[4])

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP0::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", timeout=5000)
    idn = inst.query("*IDN?")
    check(idn.startswith("Talvor,RTM5800"), "identity: " + idn)

    # The capture: 1 V/div DC on channel 1, 1 ms/div, rising edge on channel 1 at 0 V.
    inst.write("*RST;:STOP")
    inst.write(":CHAN1:SCAL 1;:CHAN1:COUP DC;:CHAN1:POS 0;:TIM:SCAL 1ms")
    inst.write(":TRIG:SOUR CHAN1;:TRIG:SLOP POS;:TRIG:LEV 0;:TRIG:POS 50")
    check(inst.query(":CHAN1:SCAL?;:TIM:SCAL?") == "1.000000E+00;1.000000E-03", "settings read back")
    inst.write(":WAV:SOUR CHAN1;:WAV:FORM BYTE")
    # The most common script, twenty times in a row (every other time from a running Auto):
    # *OPC? answers once the capture is complete, so the waveform read next is the whole capture.
    for run in range(20):
        if run % 2 == 0:
            inst.write(":RUN")
        inst.write(":SING")
        check(inst.query("*OPC?") == "1", "*OPC? after :SING")
        codes = inst.query_binary_values(":WAV:DATA?", datatype="B", header_fmt="ieee", container=list)
        check(len(codes) == 3072, "run %d: a whole frame, %d points" % (run, len(codes)))

    # *WAI holds the later commands of its line the same way.
    inst.write(":SING;*WAI")
    codes = inst.query_binary_values(":WAV:DATA?", datatype="B", header_fmt="ieee", container=list)
    check(len(codes) == 3072, "after *WAI: a whole frame, %d points" % len(codes))

    pre = inst.query_ascii_values(":WAV:PRE?")
    points, y_increment, y_origin, y_reference = int(pre[1]), pre[4], pre[5], pre[6]
    check(points == 3072, "the preamble counts %d points" % points)
    volts = [(c - y_reference) * y_increment + y_origin for c in codes]
    vpp = float(inst.query(":MEAS:VPP? CHAN1"))
    check(vpp < 9e37, "a peak-to-peak value")
    # The panel's peak-to-peak is the swing less one count.
    swing = max(volts) - min(volts)
    check(abs(vpp - swing) <= abs(y_increment) * 1.001, "VPP %g against the waveform's swing %g" % (vpp, swing))
    check(inst.query(":SYST:ERR?") == '0,"No error"', "no error on the way")

    # The statistics, fed with each whole frame: counted while running, a held frame once.
    inst.write(":MEAS:STAT:RES;:RUN")
    time.sleep(0.6)
    inst.write(":STOP")
    held = inst.query_ascii_values(":MEAS:STAT? VPP,CHAN1")
    check(len(held) == 6 and held[5] >= 3, "statistics of the frames while running: %s" % held)
    check(held[1] <= held[3] <= held[2], "the mean within the minimum and maximum: %s" % held)
    time.sleep(0.3)
    check(inst.query_ascii_values(":MEAS:STAT? VPP,CHAN1")[5] == held[5], "the held frame is counted once")
    check(inst.query(":SYST:ERR?") == '0,"No error"', "no error from the statistics")

    # A capture that never comes: the waiting client's *OPC? holds only that client; another one
    # is answered meanwhile, and its :STOP ends the wait.
    other = rm.open_resource("TCPIP0::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                             write_termination="\n", timeout=5000)
    inst.write(":TRIG:LEV 4.5;:SING;*OPC?")
    check(other.query("*IDN?").startswith("Talvor,RTM5800"), "the other client is answered")
    other.write(":STOP")
    check(inst.read() == "1", "*OPC? once the capture is no longer pending")
    other.close()
    inst.close()
    rm.close()
    print("VPP %.3f V over %d points" % (vpp, points))
finally:
    if server:
        server.send_signal(signal.SIGTERM)
        code = server.wait(timeout=10)
        if code != 0:
            print("server exit code", code)
            sys.exit(1)
    shutil.rmtree(home, ignore_errors=True)
