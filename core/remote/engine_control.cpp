// SPDX-License-Identifier: MIT
#include "core/remote/engine_control.h"

#include <algorithm>

#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::remote {
namespace {

bool live_mode(RunMode m) { return m == RunMode::Auto || m == RunMode::Normal || m == RunMode::Single; }
bool triggered_mode(RunMode m) { return m == RunMode::Normal || m == RunMode::Single; }

} // namespace

void EngineControl::send() {
    refresh_derived(scope_.context(), scope_.context().current_settings);
    if (!scope_.send_settings()) scope_.reconnect();
    scope_.ui().redraw_knobs();
}

void EngineControl::press_run_button(RunMode mode) {
    ScopeContext& ctx = scope_.context();
    Torv& s = ctx.current_settings;
    Torv& sent = ctx.sent_settings;
    s.single_armed = 1;
    if (live_mode(mode)) {
        s.view_offset = scope_.timebar_position();
        scope_.clear_traces();
        scope_.set_frame_length(0);
    }
    // A playback is the player's to end; the buttons do nothing without an instrument.
    if (s.run_mode == RunMode::Playback || s.run_mode == RunMode::NoDevice) return;
    if (s.run_mode == RunMode::Hold && live_mode(mode)) sent.run_mode = RunMode::Hold;
    s.run_mode = mode;
    scope_.ui().highlight_run_button(static_cast<int>(mode));
    if (mode == RunMode::Single && s.block_transfer == 1) sent.run_mode = RunMode::Auto;
    if (!(s.block_transfer == 0 && triggered_mode(sent.run_mode) && triggered_mode(mode))) send();
}

void EngineControl::set_volt_div(int channel, int index) {
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_volt_div : s.b_volt_div) = static_cast<uint8_t>(index);
    send();
}

void EngineControl::set_position(int channel, int counts) {
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_position : s.b_position) = static_cast<int16_t>(std::clamp(counts, -126, 126));
    send();
}

void EngineControl::set_coupling(int channel, int coupling) {
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_coupling : s.b_coupling) = coupling;
    send();
}

void EngineControl::set_probe(int channel, int probe_code) {
    ScopeContext& ctx = scope_.context();
    (channel == 0 ? ctx.user_prefs.probe_a : ctx.user_prefs.probe_b) = static_cast<int16_t>(probe_code);
    // The probe only scales what is shown; the instrument's registers stay as they are.
    apply_probe_change(ctx);
    scope_.ui().refresh_labels();
}

void EngineControl::set_channel_shown(int channel, bool shown) {
    (channel == 0 ? scope_.controls.show_a : scope_.controls.show_b) = shown;
}

bool EngineControl::channel_shown(int channel) const {
    return channel == 0 ? scope_.controls.show_a : scope_.controls.show_b;
}

void EngineControl::set_trigger_source(int source) {
    scope_.context().current_settings.trigger_source = static_cast<uint8_t>(source);
    send();
}

void EngineControl::set_trigger_edge(uint8_t edge) {
    scope_.context().current_settings.trigger_edge = edge;
    send();
}

void EngineControl::set_trigger_level(int counts) {
    scope_.context().current_settings.trigger_level = static_cast<int16_t>(std::clamp(counts, -126, 126));
    send();
}

void EngineControl::set_trigger_percent(int percent) {
    Torv& s = scope_.context().current_settings;
    s.trigger_x_percent = percent;
    s.view_offset = scope_.timebar_position();
    if (!scope_.send_trigger_position()) scope_.reconnect();
}

void EngineControl::set_time_base(int index) {
    ScopeContext& ctx = scope_.context();
    Torv& s = ctx.current_settings;
    if (!valid_time_base(index) || index == s.time_base) return;
    const double old_time = s.time_per_div_ms;
    s.time_per_div_ms = time_per_div_ms(index);
    s.block_transfer = block_transfer(index, ctx.device_model);
    s.time_base = static_cast<uint8_t>(index);
    if (live_mode(s.run_mode)) {
        s.view_offset = scope_.timebar_position();
    } else if (s.run_mode == RunMode::Hold && s.time_per_div_ms != 0) {
        // Zoom about the view centre, so the trigger stays on the same instant of the held frame.
        s.trigger_x_percent = (s.trigger_x_percent - 50.0) * old_time / s.time_per_div_ms + 50.0;
        s.view_offset = scope_.timebar_position();
    }
    if (!scope_.send_time_base()) scope_.reconnect();
    scope_.ui().redraw_knobs();
}

void EngineControl::set_view_position(int timebar_position) { scope_.set_timebar_position(timebar_position); }

void EngineControl::reset_settings() {
    ScopeContext& ctx = scope_.context();
    reset_scope_defaults(ctx);
    refresh_derived(ctx, ctx.current_settings);
    scope_.clear_traces();
    scope_.ui().highlight_run_button(static_cast<int>(ctx.current_settings.run_mode));
    if (!scope_.send_settings()) scope_.reconnect();
    scope_.ui().refresh_labels();
}

} // namespace orv::remote
