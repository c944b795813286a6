#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every layer under ThreadSanitizer, Qt included: the simulator's threads, the device service and
# the engine end to end, the window's worker threads and their hand-off, the recorder, the
# application under Xvfb. Qt is not built with ThreadSanitizer: scripts/sanitizers/tsan.supp says
# what that costs and why each line is there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh tsan-qt
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/sanitizers/tsan.supp"
# Left out: the no-loss check at 250 KS/S measures throughput against the simulator's wall clock
# (its 64 KiB buffer holds about 130 ms), which ThreadSanitizer's slowdown makes a test of the
# sanitizer; the same recording path runs here at the lower rates and in the other builds at 250.
ctest --preset tsan-qt -E '^StandardRecordWindow\.RecordsWholeFramesAt250Kss'
