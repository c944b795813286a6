#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The threaded parts with the Qt layers under ThreadSanitizer: every test of the layers below Qt
# and of the command-line tool, and the window tests that run worker threads, the frame hand-off,
# the application and the recorder. Qt is not built with ThreadSanitizer: reports that lie
# wholly inside Qt's own code are suppressed in scripts/sanitizers/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh tsan-qt
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/sanitizers/tsan.supp"
ctest --preset tsan-qt -L '^test_(devlib|core|sim|cli)$'
ctest --preset tsan-qt -R '^(WorkerThread|AppLifecycle|AnalysisWindows|MeasurePanel|RecorderWindow|StandardRecordWindow|InstanceNumbers)\.'
