// SPDX-License-Identifier: MIT
#include "core/panel/panel_controller.h"

#include <algorithm>

#include "core/analysis/measurements.h"
#include "core/panel/trigger_marker.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::panel {
namespace {

// Position and trigger-level counts are clamped to this symmetric range, so the int16_t cast in
// clamp_counts cannot overflow.
constexpr int kPositionLimit = 126;
// The groups after which the frames averaged so far no longer mean the same (a probe only
// rescales the read-outs).
constexpr Change kAverageRestartGroups = Change::Range | Change::Coupling | Change::Position | Change::TimeBase |
                                         Change::Trigger | Change::RunMode | Change::Instrument;

bool live_mode(RunMode m) { return m == RunMode::Auto || m == RunMode::Normal || m == RunMode::Single; }
bool triggered_mode(RunMode m) { return m == RunMode::Normal || m == RunMode::Single; }

int16_t clamp_counts(int counts) { return static_cast<int16_t>(std::clamp(counts, -kPositionLimit, kPositionLimit)); }

} // namespace

bool time_base_offered(int time_base, int device_model) {
    if (!valid_time_base(time_base)) return false;
    const int model = bounded_model(device_model);
    // Model numbers are bounded first. Any bounded model other than 2, 3 and 4 offers every valid
    // time base.
    if (model == 2 && time_base == 17) return false;
    if ((model == 3 || model == 4) && (time_base == 17 || time_base == 18)) return false;
    return true;
}

// One action: the settings as they were, compared with what the action left when it ends.
class PanelController::Action {
public:
    // The snapshot is taken at construction and compared in the destructor. Each action declares
    // it first, so it is destroyed last, and listeners see the settings after the send and the
    // redraw, early returns included.
    explicit Action(PanelController& c)
        : c_(c), before_(c.scope_.context().current_settings), prefs_before_(c.scope_.context().user_prefs) {}
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    ~Action() {
        const ScopeContext& ctx = c_.scope_.context();
        c_.notify(changed_groups(before_, prefs_before_, ctx.current_settings, ctx.user_prefs));
    }

private:
    PanelController& c_;
    const Torv before_;
    const UserPrefs prefs_before_;
};

int PanelController::add_listener(Listener listener) {
    // Tokens count up from 0 and are never reused, so removing one cannot hit a later listener.
    // Listeners are called in the order they were added.
    listeners_.emplace_back(next_token_, std::move(listener));
    return next_token_++;
}

void PanelController::remove_listener(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void PanelController::notify(Change changed) {
    if (changed == Change::None) return;
    // The average restarts before any listener runs, so a listener reading the average sees the
    // new one.
    if (touches(changed, kAverageRestartGroups)) scope_.restart_average();
    for (const auto& [token, listener] : listeners_) listener(changed);
}

void PanelController::send_all() {
    refresh_derived(scope_.context(), scope_.context().current_settings);
    // Derived fields are refreshed before the send so that they match what is written. A failed
    // write is not returned; it starts a reconnect.
    if (!scope_.send_settings()) scope_.reconnect();
}

void PanelController::press_run_button(RunMode mode, int view_width) {
    const Action action(*this);
    Torv& s = scope_.context().current_settings;
    Torv& sent = scope_.context().sent_settings;
    // This is set for every button, Hold included, and before the playback and no-device returns
    // below.
    s.single_armed = 1;
    if (live_mode(mode)) {
        // The marker stays where it is drawn; a view narrower than two pixels keeps the trigger.
        if (view_width > 1) {
            // For example, a 801-pixel view with the marker drawn at column 400 gives 400 * 100 /
            // 800 = 50 %.
            s.trigger_x_percent =
                trigger_marker_column(scope_.context(), scope_.timebar_position(), scope_.logic_mode, view_width) *
                100.0 / (view_width - 1);
            s.view_offset = scope_.timebar_position();
        }
        scope_.clear_traces();
        scope_.set_frame_length(0);
    }
    // The marker and trace changes above have already happened when a playback makes this press
    // return early. The Action still reports them.
    if (s.run_mode == RunMode::Playback) {
        if (!close_playback) return;
        if (mode == RunMode::Hold) {
            if (playback_hold) playback_hold();
            return;
        }
        close_playback();
    }
    // Without an instrument the run mode itself is never changed.
    if (s.run_mode == RunMode::NoDevice) return;
    // Hold is not a triggered mode, so marking the sent mode as Hold makes the skip test below
    // false, and leaving Hold always sends.
    if (s.run_mode == RunMode::Hold && live_mode(mode)) sent.run_mode = RunMode::Hold;
    s.run_mode = mode;
    scope_.ui().highlight_run_button(static_cast<int>(mode));
    // The send below always happens when block_transfer is 1; this only records the instrument's
    // mode as Auto before it.
    if (mode == RunMode::Single && s.block_transfer == 1) sent.run_mode = RunMode::Auto;
    // The instrument re-arms by itself between Normal and Single in block transfer.
    if (!(s.block_transfer == 0 && triggered_mode(sent.run_mode) && triggered_mode(mode))) send_all();
}

// The setters below share one pattern: snapshot, write CurrentSettings, send everything, redraw.
// The index is stored as given, cast to uint8_t.
void PanelController::set_volt_div(int channel, int index) {
    const Action action(*this);
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_volt_div : s.b_volt_div) = static_cast<uint8_t>(index);
    send_all();
    // The position and level lists show volts of the new range.
    scope_.ui().refresh_labels();
}

void PanelController::set_position(int channel, int counts) {
    const Action action(*this);
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_position : s.b_position) = clamp_counts(counts);
    send_all();
    scope_.ui().redraw_knobs();
}

// For example, 200 is stored as 126 and -300 as -126.
void PanelController::set_trigger_level(int counts) {
    const Action action(*this);
    scope_.context().current_settings.trigger_level = clamp_counts(counts);
    send_all();
    scope_.ui().redraw_knobs();
}

void PanelController::set_coupling(int channel, int coupling) {
    const Action action(*this);
    Torv& s = scope_.context().current_settings;
    (channel == 0 ? s.a_coupling : s.b_coupling) = coupling;
    send_all();
    scope_.ui().refresh_labels();
}

void PanelController::set_probe(int channel, int probe_code) {
    const Action action(*this);
    ScopeContext& ctx = scope_.context();
    (channel == 0 ? ctx.user_prefs.probe_a : ctx.user_prefs.probe_b) = static_cast<int16_t>(probe_code);
    // The probe only scales what is shown, the frame on screen included; the instrument's
    // registers stay as they are.
    apply_probe_change(ctx);
    // Nothing is sent to the instrument. Only the probe group changes, so notify does not restart
    // the average.
    scope_.ui().refresh_labels();
}

void PanelController::set_trigger_source(int source) {
    const Action action(*this);
    scope_.context().current_settings.trigger_source = static_cast<uint8_t>(source);
    send_all();
    scope_.ui().refresh_labels();
}

void PanelController::set_trigger_edge(uint8_t edge) {
    const Action action(*this);
    scope_.context().current_settings.trigger_edge = edge;
    send_all();
    scope_.ui().refresh_labels();
}

void PanelController::place_trigger(double percent) {
    const Action action(*this);
    Torv& s = scope_.context().current_settings;
    s.trigger_x_percent = percent;
    s.view_offset = scope_.timebar_position();
    // Only the trigger position is sent (the logic settings in logic mode), not the whole
    // settings.
    const bool sent = scope_.logic_mode ? scope_.logic().apply_logic_settings() : scope_.send_trigger_position();
    if (!sent) scope_.reconnect();
}

bool PanelController::set_time_base(int index, int view_width) {
    ScopeContext& ctx = scope_.context();
    Torv& s = ctx.current_settings;
    // The check comes before the Action, so a rejected or repeated index notifies nobody and
    // changes nothing.
    if (!time_base_offered(index, ctx.device_model) || index == s.time_base) return false;
    const Action action(*this);
    // Where the renderer last put the marker: with the time base the frame was drawn with.
    double column = trigger_marker_column(ctx, scope_.timebar_position(), scope_.logic_mode, view_width);
    const double old_time = s.time_per_div_ms;
    s.time_per_div_ms = time_per_div_ms(index);
    // Block transfer depends on both the new index and the model, so it is recomputed with every
    // time-base change.
    s.block_transfer = block_transfer(index, ctx.device_model);
    s.time_base = static_cast<uint8_t>(index);

    // A view narrower than two pixels has no width to take a percentage of.
    const int w = view_width;
    const double centre = (w - 1) * 0.5;
    if (live_mode(s.run_mode) && w > 1) {
        // take_marker_reset is true only once, so only the first live change centres the marker;
        // later ones keep the drawn column.
        if (take_marker_reset()) column = centre;
        s.trigger_x_percent = column * 100.0 / (w - 1);
        s.view_offset = scope_.timebar_position();
    } else if (s.run_mode == RunMode::Hold && s.time_per_div_ms != 0 && w > 1) {
        // Zoom about the view centre, so the marker stays on the same instant of the held frame.
        column = (column - centre) * old_time / s.time_per_div_ms + centre;
        s.trigger_x_percent = column / (w - 1) * 100.0;
        s.view_offset = scope_.timebar_position();
    }
    // Only the time base goes to the instrument here, not the whole settings.
    if (!scope_.send_time_base()) scope_.reconnect();
    scope_.ui().redraw_knobs();
    return true;
}

void PanelController::reset_to_defaults() {
    const Action action(*this);
    ScopeContext& ctx = scope_.context();
    // The defaults are written first, then derived values, then the picture is cleared, and only
    // then is the result sent and shown.
    reset_scope_defaults(ctx);
    refresh_derived(ctx, ctx.current_settings);
    scope_.clear_traces();
    scope_.ui().highlight_run_button(static_cast<int>(ctx.current_settings.run_mode));
    if (!scope_.send_settings()) scope_.reconnect();
    scope_.ui().refresh_labels();
}

bool PanelController::follow_tracking(const TrackingDecision& decision, int view_width) {
    // apply_tracking edits a copy, and returning false means it decided nothing. Each change below
    // goes through its own setter, so listeners get one notice per change.
    Torv wanted = scope_.context().current_settings;
    if (!apply_tracking(decision, wanted, scope_.context().device_model)) return false;
    const Torv& s = scope_.context().current_settings;
    bool changed = false;
    // set_time_base may still return false, for a time base the model does not offer. `s` refers
    // to the live settings, so the position check below sees the state after this change.
    if (wanted.time_base != s.time_base) changed = set_time_base(wanted.time_base, view_width);
    // Any channel other than 0 is treated as B.
    const int channel = decision.channel == 0 ? 0 : 1;
    const int16_t position = channel == 0 ? wanted.a_position : wanted.b_position;
    if (position != (channel == 0 ? s.a_position : s.b_position)) {
        set_position(channel, position);
        changed = true;
    }
    return changed;
}

} // namespace orv::panel
