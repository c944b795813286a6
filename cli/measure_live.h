// SPDX-License-Identifier: MIT
// "measure" on a running instrument: the measurement statistics of N whole frames (--stats), or
// a CSV log of chosen items (--log). The data-file form stays in cmd_measure.cpp.
#pragma once

#include "cli/command.h"

namespace orv::cli {

// The arguments name an instrument or a live-only option (--simulate, --device, --stats, --log).
bool measure_live_requested(Args args);
int measure_live(const GlobalOptions& global, Args args);

} // namespace orv::cli
