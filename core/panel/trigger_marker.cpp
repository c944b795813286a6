// SPDX-License-Identifier: MIT
#include "core/panel/trigger_marker.h"

#include "core/scope/scope_context.h"
#include "core/scope/tables.h"

namespace orv::panel {

double trigger_marker_column(const ScopeContext& ctx, int timebar_position, bool logic_mode, int view_width) {
    const Torv& cur = ctx.current_settings;
    // Columns run from 0 to view_width - 1, so 0% lands on the first column and 100% on the last.
    const double wp = view_width - 1;
    if (logic_mode) {
        // The logic view: 256 samples across at zoom 1, the view offset scaled by the zoom.
        return (256 * cur.trigger_x_percent * 0.01 - (cur.view_offset - timebar_position) * ctx.logic_settings.zoom) *
               wp / 256;
    }
    const Torv& frame = ctx.frame_settings;
    // n and nf are the trigger spans in samples for the knob's time base and for the frame's.
    const double n = trigger_span(cur.time_base, ctx.device_model);
    const double nf = trigger_span(frame.time_base, ctx.device_model);
    const double tc = cur.time_per_div_ms;
    const double tf = frame.time_per_div_ms;
    if (n > 0 && nf > 0 && tc > 0)
        return (n * cur.trigger_x_percent * 0.01 - (cur.view_offset - timebar_position) * (tf / tc) * n / nf) * wp / n;
    // This fallback is used when either span or the current time per division is not positive; it
    // ignores the scroll position.
    return wp * cur.trigger_x_percent * 0.01;
}

} // namespace orv::panel
