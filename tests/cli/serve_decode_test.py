#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The same capture decoded over SCPI and by the command line: "serve --simulate" with an I2C bus
# on both inputs takes a single capture with an I2C decoder added by :DECode:ADD; :DECode:DATA?
# must give the annotations (start time and text) that "decode --pd" prints for the frame saved
# by :SAVE:WAVeform.
# Usage: serve_decode_test.py ORV5800_CLI PROGRAM_DIR
import os
import shutil
import socket
import subprocess
import sys
import tempfile

cli, program_dir = sys.argv[1], sys.argv[2]
STACK = "i2c:scl=A:sda=B"
RATE = 2.5e6  # 100 us/div: 2500 samples over ten divisions


def check(condition, what):
    if not condition:
        raise AssertionError(what)


home = tempfile.mkdtemp(prefix="orv_serve_decode_")
server = None
try:
    shutil.copytree(os.path.join(program_dir, "setup"), os.path.join(home, "setup"))
    server = subprocess.Popen([cli, "--home", home, "serve", "--simulate", "--sim-bus", "i2c:0x50:A1B2", "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline().split()[4])
    link = socket.create_connection(("127.0.0.1", port), timeout=10).makefile("rwb")

    def send(line):
        link.write((line + "\n").encode())
        link.flush()

    def query(line):
        send(line)
        return link.readline().decode().rstrip("\n")

    send("*RST;:STOP;:CHAN1:SCAL 1;:CHAN2:SCAL 1;:TIM:SCAL 100us")
    send(":TRIG:SOUR CHAN1;:TRIG:SLOP POS;:TRIG:LEV 1.6")
    send(':DECode:ADD "%s"' % STACK)
    check(query(":SYST:ERR?") == '0,"No error"', "the stack is taken")
    check(query(":DECode:LIST?") == '"%s"' % STACK, "the stack is listed")
    send(":SING")
    check(query("*OPC?") == "1", "*OPC? after :SING")
    send(":DECode:DATA?")
    check(link.read(1) == b"#", "a definite-length block")
    digits = int(link.read(1))
    body = link.read(int(link.read(digits))).decode()
    link.readline()
    remote = sorted((round(float(t) * RATE), text) for t, _, text in (l.split(",", 2) for l in body.splitlines()))
    check(any(text == "Address write: 50" for _, text in remote), "the address is decoded: %s" % body[:200])
    send(":SAVE:WAVeform frame")
    check(query(":SYST:ERR?") == '0,"No error"', "the frame is saved")

    dat = os.path.join(home, "user_data", "frame.dat")
    out = subprocess.run([cli, "--home", home, "decode", dat, "--pd", STACK, "--samplenum",
                          "--rows", "i2c=bits:addr-data:warnings"], capture_output=True, text=True, check=True).stdout
    local = []
    for line in out.splitlines():
        samples, _, text = line.split(" ", 2)
        local.append((int(samples.split("-")[0]), text))
    local.sort()
    check(len(local) > 20, "the command line decodes the saved frame: %s" % out[:200])
    check(remote == local, "SCPI and the command line agree:\n%s\n%s" % (remote[:8], local[:8]))
    print("%d annotations agree" % len(local))
finally:
    if server:
        server.terminate()
        server.wait(timeout=10)
    shutil.rmtree(home, ignore_errors=True)
