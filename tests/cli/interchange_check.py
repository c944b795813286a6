#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads a CSV capture of orv5800-cli with Python's csv module and compares it with what
# `sigrok-cli -O csv` printed for the sigrok session of the same capture.
#   interchange_check.py OURS.csv SIGROK.txt TOLERANCE
# Checks: the comment lines, then a heading "time (s),A...,B..."; the time zero at the
# "trigger sample" row and one sample period between rows; sigrok's rows (after its ';' lines and
# its unit heading) as many as ours, each channel within TOLERANCE of ours. Exit 0 when all hold.
import csv
import math
import sys


def fail(message):
    print(message)
    sys.exit(1)


def main():
    ours_path, sigrok_path, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    notes = {}
    with open(ours_path, newline="") as f:
        lines = f.read().splitlines()
    body = []
    for line in lines:
        if line.startswith("#"):
            name, _, value = line[1:].partition(":")
            notes[name.strip()] = value.strip()
        else:
            body.append(line)
    rows = list(csv.reader(body))
    heading, rows = rows[0], rows[1:]
    if heading[0] != "time (s)" or [h[0] for h in heading[1:]] != ["A", "B"]:
        fail("heading %r" % heading)
    rate = float(notes["sample rate"].split()[0])
    trigger = int(notes["trigger sample"])
    for i, row in enumerate(rows):
        if not math.isclose(float(row[0]) * rate, i - trigger, abs_tol=1e-6):
            fail("row %d: time %s is not (%d - %d) / %g" % (i, row[0], i, trigger, rate))

    theirs = []
    with open(sigrok_path) as f:
        for line in f:
            if not line.strip():
                continue
            cells = line.strip().split(",")
            try:
                theirs.append([float(c) for c in cells])
            except ValueError:
                theirs = []  # anything before the last heading is not a row
    if len(theirs) != len(rows):
        fail("sigrok gives %d rows, ours %d" % (len(theirs), len(rows)))
    worst = 0.0
    for mine, other in zip(rows, theirs):
        for a, b in zip(mine[1:], other):
            worst = max(worst, abs(float(a) - b))
    if worst > tolerance:
        fail("largest difference %g above %g" % (worst, tolerance))
    print("rows=%d worst=%g" % (len(rows), worst))


main()
