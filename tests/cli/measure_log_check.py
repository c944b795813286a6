#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads a measurement log as a program would, with Python's csv module, and checks it:
#   measure_log_check.py LOG.csv HEADER [--interval SECONDS] [--killed] [--min-rows N]
# HEADER is the expected column row. Comment lines start with '#'. Every row has the header's
# fields, a first column of ISO 8601 UTC times with milliseconds that never step back (with
# --interval, at least that far apart), numbers with the decimal point, and per item
# min <= mean <= max with an interval. --killed: the last line may be cut off.
# Exits 0, or 1 with the reason on stderr.
import csv
import datetime
import re
import sys

TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")


def fail(message):
    print("measure_log_check: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    args = sys.argv[1:]
    path, header = args[0], args[1].split(",")
    interval = float(args[args.index("--interval") + 1]) if "--interval" in args else None
    killed = "--killed" in args
    min_rows = int(args[args.index("--min-rows") + 1]) if "--min-rows" in args else 1

    with open(path, newline="") as f:
        text = f.read()
    lines = text.split("\n")
    if killed and not text.endswith("\n"):
        lines = lines[:-1]  # the line being written when the process died
    elif lines[-1] != "":
        fail("the file does not end with a whole line")
    else:
        lines = lines[:-1]

    rows = list(csv.reader(line for line in lines if not line.startswith("#")))
    if not rows or rows[0] != header:
        fail("columns %r, expected %r" % (rows[0] if rows else None, header))
    data = rows[1:]
    if len(data) < min_rows:
        fail("%d rows, expected at least %d" % (len(data), min_rows))

    previous = None
    for n, row in enumerate(data, 1):
        if len(row) != len(header):
            fail("row %d has %d fields, expected %d: %r" % (n, len(row), len(header), row))
        if not TIME.match(row[0]):
            fail("row %d: %r is not an ISO 8601 UTC time with milliseconds" % (n, row[0]))
        t = datetime.datetime.strptime(row[0], "%Y-%m-%dT%H:%M:%S.%fZ")
        if previous is not None:
            step = (t - previous).total_seconds()
            if step < (interval - 0.0005 if interval else 0.0):
                fail("row %d: the time steps by %.3f s" % (n, step))
        previous = t
        numbers = []
        for field in row[1:]:
            if field == "":
                numbers.append(None)
                continue
            if "," in field or not re.match(r"^-?[0-9.]+(e[-+][0-9]+)?$", field):
                fail("row %d: %r is not a number with a decimal point" % (n, field))
            numbers.append(float(field))
        if interval:
            frames, figures = numbers[0], numbers[1:]
            if not frames or frames < 1:
                fail("row %d: %r frames" % (n, row[1]))
            for k in range(0, len(figures), 3):
                mean, low, high = figures[k:k + 3]
                if mean is not None and not low <= mean <= high:
                    fail("row %d: %s is not within its minimum and maximum" % (n, header[2 + k]))
    print("%d rows" % len(data))


main()
