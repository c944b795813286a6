#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick ThreadSanitizer run: the layers without Qt (the simulator's threads against the device
# library, the engine end to end). CI runs scripts/test-tsan-qt.sh, which covers these too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --preset tsan
