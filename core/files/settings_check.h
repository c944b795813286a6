// SPDX-License-Identifier: MIT
// The one check every settings record from outside passes before it is used: data files,
// recorder records, mode files and the setup files. A record whose time base no table has is
// rejected; everything else is brought into the ranges the controls and painters can show.
#pragma once

#include <cstdint>

#include "core/scope/torv.h"
#include "core/scope/user_prefs.h"

namespace orv::files {

// Every table indexed by the time base has 24 rows; a larger index makes the record malformed.
inline constexpr int kMaxTimeBase = 23;
// The position and trigger-level controls run over -126..126.
inline constexpr int kControlMin = -126;
inline constexpr int kControlMax = 126;

constexpr bool time_base_acceptable(int time_base) { return time_base >= 0 && time_base <= kMaxTimeBase; }

// A restored CurrentSettings, fitted to the controls. `timebar_maximum` bounds `view_offset`.
// The derived fields are not touched: the caller recomputes them afterwards.
void repair_settings(Torv& s, int32_t timebar_maximum);

// The display preferences, fitted to what the windows can show (colours are taken as they are).
void repair_prefs(UserPrefs& p);

} // namespace orv::files
