// SPDX-License-Identifier: MIT
#include "core/scope/scope_context.h"

#include <cmath>

namespace orv {

// volts_scale is the product of the two factors and counts_per_div is 25 divided by it. For
// example, user_gain_adjust 1.1 and cal_constant 1.0 give volts_scale 1.1 and counts_per_div about
// 22.73. Run this after either factor changes and before refresh_derived, which reads
// counts_per_div.
void recompute_scale(ScopeContext& ctx) {
    ctx.volts_scale = ctx.user_gain_adjust * ctx.cal_constant;
    ctx.counts_per_div = kCountsPerDivNeutral / ctx.volts_scale;
}

// Tests both the constant and the quotient recompute_scale would form with this user_gain_adjust.
// A NaN constant fails the first test because NaN > 0.0 is false.
bool cal_constant_usable(double constant, double user_gain_adjust) {
    return constant > 0.0 && std::isfinite(constant) && std::isfinite(kCountsPerDivNeutral / (user_gain_adjust * constant));
}

void refresh_derived(const ScopeContext& ctx, Torv& s) {
    refresh_derived(s, ctx.user_prefs.probe_a, ctx.user_prefs.probe_b, ctx.device_model, ctx.counts_per_div);
}

void refresh_volts(const ScopeContext& ctx, Torv& s) {
    refresh_volts(s, ctx.user_prefs.probe_a, ctx.user_prefs.probe_b, ctx.counts_per_div);
}

// The live settings get every derived field again, but the frame gets only its volts, so the time
// base it was captured with stays.
void apply_probe_change(ScopeContext& ctx) {
    refresh_derived(ctx, ctx.current_settings);
    refresh_volts(ctx, ctx.frame_settings);
}

// view_offset becomes 6144 / 4 = 1536. SentSettings gets 49 against 50 and Demo against Auto, so
// the first send_run_mode and the first comparison both see a change.
void apply_startup_defaults(ScopeContext& ctx) {
    Torv& s = ctx.current_settings;
    s.measure_count = kMeasureReadouts;
    s.a_coupling = kCouplingDC;
    s.b_coupling = kCouplingDC;
    s.run_mode = RunMode::Auto;
    s.single_armed = 1;
    s.time_base = kFallbackTimeBase;
    s.a_volt_div = 6;
    s.b_volt_div = 6;
    s.a_position = 0;
    s.b_position = 0;
    s.trigger_edge = kTriggerEdgeRising;
    s.trigger_source = 0;
    s.trigger_level = 0;
    s.trigger_x_percent = 50.0;
    s.view_offset = kDisplayCount / 4;
    ctx.sent_settings.trigger_x_percent = 49.0;
    ctx.sent_settings.run_mode = RunMode::Demo;
    refresh_derived(ctx, s);
}

void apply_user_prefs(ScopeContext& ctx) {
    ctx.current_settings.measure_count = ctx.user_prefs.measure_count;
    ctx.user_prefs.invert_a = 0;
    ctx.user_prefs.invert_b = 0;
    refresh_derived(ctx, ctx.current_settings);
}

// Only these fields are reset; coupling, trigger edge and source keep their values. SentSettings
// is then offset by one from the result, so a_volt_div 6 is recorded as sent 7.
void reset_scope_defaults(ScopeContext& ctx) {
    Torv& s = ctx.current_settings;
    s.run_mode = RunMode::Auto;
    s.time_base = kFallbackTimeBase;
    s.a_volt_div = 6;
    s.b_volt_div = 6;
    s.a_position = 0;
    s.b_position = 0;
    s.trigger_level = 0;
    refresh_derived(ctx, s);

    // Unsigned fields wrap, which still differs from the current value.
    Torv& sent = ctx.sent_settings;
    // The time base gets the kUnsentTimeBase marker rather than current plus one.
    sent.time_base = kUnsentTimeBase;
    sent.a_position = static_cast<int16_t>(s.a_position + 1);
    sent.b_position = static_cast<int16_t>(s.b_position + 1);
    sent.a_volt_div = static_cast<uint8_t>(s.a_volt_div + 1);
    sent.b_volt_div = static_cast<uint8_t>(s.b_volt_div + 1);
    sent.a_coupling = s.a_coupling + 1;
    sent.b_coupling = s.b_coupling + 1;
    sent.trigger_code = static_cast<uint8_t>(s.trigger_code + 1);
    sent.trigger_level = static_cast<int16_t>(s.trigger_level + 1);
    sent.run_mode = RunMode::Demo;
}

} // namespace orv
