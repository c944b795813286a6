#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the oscilloscope with a simulated instrument.
# Without a display the build runs quietly and the program says in its one line what to do.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]]; then
    log=$(mktemp)
    if ! { scripts/install-deps.sh && scripts/build.sh default; } >"$log" 2>&1; then
        tail -n 30 "$log"
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
else
    scripts/install-deps.sh
    scripts/build.sh default
fi
exec build/bin/ORV_5800 --simulate "$@"
