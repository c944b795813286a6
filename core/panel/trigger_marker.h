// SPDX-License-Identifier: MIT
// Where the renderer puts the trigger time marker, in pixel columns of a view `view_width` wide,
// for the settings of the frame on screen and the scroll position now.
#pragma once

namespace orv {
struct ScopeContext;
}

namespace orv::panel {

double trigger_marker_column(const ScopeContext& ctx, int timebar_position, bool logic_mode, int view_width);

} // namespace orv::panel
