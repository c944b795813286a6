// SPDX-License-Identifier: MIT
// The Scope operations that talk to the instrument: the settings sender, connection, the
// instrument's initialisation and the recovery of a broken link.
#include <algorithm>
#include <string>

#include "core/scope/acquisition.h"
#include "core/scope/front_end.h"
#include "core/scope/register_command.h"

namespace orv {

namespace {
// Run modes 0, 7 and 8 form one group: send_run_mode sends nothing between them. A volt/div index
// outside 0..kVoltDivs-1 is replaced by 7, so the relay table lookups stay in range.
int mode_of(const Torv& s) { return static_cast<int>(s.run_mode); }
bool in_stop_modes(int m) { return m == 0 || m == 7 || m == 8; }
int bounded_volt_div(int index) { return (index >= 0 && index < kVoltDivs) ? index : 7; }
// The number of extra stop commands that send_changes sends after switching relays.
constexpr int kSettlingStops = 50;
} // namespace

// With block_transfer 1 the run-mode code itself is sent; any other value sends kRunStream.
uint8_t Scope::run_code() const {
    const Torv& cur = ctx_.current_settings;
    return cur.block_transfer == 1 ? static_cast<uint8_t>(cur.run_mode) : kRunStream;
}

void Scope::send_current_offsets() {
    const Torv& c = ctx_.current_settings;
    send_offsets(ctx_.offset_table.offset_for(Channel::A, c.a_volt_div, c.a_position),
                 ctx_.offset_table.offset_for(Channel::B, c.b_volt_div, c.b_position));
}

// Worked example with frame_count_ 6144 (quarter 1536), span 1000, trigger at 50 % and view_offset
// 1536: p = 500 - 0 + 1536 - 500 + 3 = 1539. This lies inside [4, 3067], so it is returned
// unchanged.
int32_t Scope::trigger_position() const {
    const Torv& c = ctx_.current_settings;
    const int32_t span = trigger_span(c.time_base, ctx_.device_model);
    const auto quarter = static_cast<int32_t>(frame_count_ / 4);
    // Signed throughout: "View To Left" puts view_offset below frame_count / 4.
    const auto p = static_cast<int32_t>(span * c.trigger_x_percent * 0.01 - (c.view_offset - quarter) + quarter -
                                        span / 2 + 3);
    const auto upper = static_cast<int32_t>(frame_count_ / 2) - 5;
    return std::max(4, std::min(p, upper));
}

// Twice the trigger position: 1539 gives 3078.
uint32_t Scope::pretrigger_entries() const { return 2u * static_cast<uint32_t>(trigger_position()); }

// Low byte first, then high byte. The clamp keeps p at 4 or more, so p >> 8 is the upper byte.
// 1539 (0x603) sends 0x03 and then 0x06.
bool Scope::send_trigger_position() {
    const int32_t p = trigger_position();
    return send_command(reg::kTriggerPosLow, static_cast<uint8_t>(p & 0xFF)) &&
           send_command(reg::kTriggerPosHigh, static_cast<uint8_t>(p >> 8));
}

bool Scope::send_time_base() {
    Torv& cur = ctx_.current_settings;
    Torv& sent = ctx_.sent_settings;
    const int m = mode_of(cur);
    // Outside modes 1 to 3 nothing is sent and SentSettings is left alone, so the change stays
    // pending until a later call.
    if (m < 1 || m > 3) return true;
    if (cur.time_base == sent.time_base) return true;
    sent.time_base = cur.time_base;
    const int32_t code = time_base_code(cur.time_base, ctx_.device_model);
    // The stop, time-base bytes and trigger position come first, and the run code last, so the
    // instrument restarts only after it is fully reprogrammed. The trigger position is included
    // because trigger_span depends on the time base.
    if (!send_command(reg::kRun, kRunStop)) return false;
    mark_stream_start();
    if (!send_command(reg::kTimeBaseLow, static_cast<uint8_t>(code & 0xFF)) ||
        !send_command(reg::kTimeBaseHigh, static_cast<uint8_t>((code >> 8) & 0xFF)) || !send_trigger_position() ||
        !send_command(reg::kRun, run_code()))
        return false;
    clear_traces();
    return true;
}

// Equal modes do nothing. Two modes within the stop group only record the change. Any other new
// mode except 0 and 7 reprograms the time base (high byte first here) and restarts with
// run_code(). Modes 0 and 7 get a stop command twice.
bool Scope::send_run_mode() {
    Torv& cur = ctx_.current_settings;
    Torv& sent = ctx_.sent_settings;
    const int old_mode = mode_of(sent);
    const int new_mode = mode_of(cur);
    if (old_mode == new_mode) return true;
    // Recorded before the stop-group test, so a switch between stop modes also counts as sent.
    sent.run_mode = cur.run_mode;
    if (in_stop_modes(old_mode) && in_stop_modes(new_mode)) return true;
    uint8_t value = kRunStop;
    if (new_mode != 7 && new_mode != 0) {
        reset_roll_state();
        sent.time_base = cur.time_base;
        const int32_t code = time_base_code(cur.time_base, ctx_.device_model);
        if (!send_command(reg::kRun, kRunStop)) return false;
        mark_stream_start();
        if (!send_command(reg::kTimeBaseHigh, static_cast<uint8_t>((code >> 8) & 0xFF)) ||
            !send_command(reg::kTimeBaseLow, static_cast<uint8_t>(code & 0xFF)))
            return false;
        value = run_code();
    } else if (!send_command(reg::kRun, kRunStop)) {
        return false;
    }
    return send_command(reg::kRun, value);
}

// relay_a_ carries both attenuator fields and both coupling bits, and relay_b_ carries both gain
// fields. Each step clears only its own field through its keep mask and then ORs in the table
// entry, so the four updates do not disturb each other.
void Scope::rebuild_relay_bytes() {
    const Torv& c = ctx_.current_settings;
    const auto a = static_cast<std::size_t>(bounded_volt_div(c.a_volt_div));
    const auto b = static_cast<std::size_t>(bounded_volt_div(c.b_volt_div));
    relay_a_ = static_cast<uint8_t>((relay_a_ & kKeepAttenuatorA) | kAttenuatorA[a]);
    relay_b_ = static_cast<uint8_t>((relay_b_ & kKeepGainA) | kGainA[a]);
    relay_a_ = static_cast<uint8_t>((relay_a_ & kKeepAttenuatorB) | kAttenuatorB[b]);
    relay_b_ = static_cast<uint8_t>((relay_b_ & kKeepGainB) | kGainB[b]);
    // GND leaves the coupling bit as it was.
    if (c.a_coupling == kCouplingDC) relay_a_ |= kCouplingBitA;
    else if (c.a_coupling == kCouplingAC) relay_a_ &= static_cast<uint8_t>(~kCouplingBitA);
    if (c.b_coupling == kCouplingDC) relay_a_ |= kCouplingBitB;
    else if (c.b_coupling == kCouplingAC) relay_a_ &= static_cast<uint8_t>(~kCouplingBitB);
}

// Works only in modes 1 to 3, in a fixed order: time base, positions (offsets), trigger level,
// trigger code, then range and coupling. Each group is sent only when CurrentSettings differs from
// SentSettings, and each group is recorded before its commands go out.
bool Scope::send_changes() {
    Torv& cur = ctx_.current_settings;
    Torv& sent = ctx_.sent_settings;
    const int m = mode_of(cur);
    if (m < 1 || m > 3) return true;

    if (cur.time_base != sent.time_base) {
        sent.time_base = cur.time_base;
        const int32_t code = time_base_code(cur.time_base, ctx_.device_model);
        if (!send_command(reg::kRun, kRunStop)) return false;
        mark_stream_start();
        if (!send_command(reg::kTimeBaseLow, static_cast<uint8_t>(code & 0xFF)) ||
            !send_command(reg::kTimeBaseHigh, static_cast<uint8_t>((code >> 8) & 0xFF)) ||
            !send_command(reg::kRun, run_code()))
            return false;
        clear_traces();
    }
    if (cur.a_position != sent.a_position || cur.b_position != sent.b_position) {
        sent.a_position = cur.a_position;
        sent.b_position = cur.b_position;
        send_current_offsets();
    }
    // Derived anew from the current fields on every call, so an edge or source change appears here
    // as a code change.
    cur.trigger_code = trigger_code(cur);
    const UserPrefs& prefs = ctx_.user_prefs;
    // A change of channel inversion also resends the level, as the register value depends on it.
    if (cur.trigger_level != sent.trigger_level || cur.trigger_code != sent.trigger_code ||
        prefs.invert_a != sent.sent_invert_a || prefs.invert_b != sent.sent_invert_b) {
        sent.trigger_level = cur.trigger_level;
        sent.sent_invert_a = prefs.invert_a;
        sent.sent_invert_b = prefs.invert_b;
        // The level is sent inverted about 127: level 0 sends 127 and level 20 sends 107.
        if (!send_command(reg::kTriggerLevel, static_cast<uint8_t>((127 - cur.trigger_level) & 0xFF))) return false;
    }
    // The level block above does not update sent.trigger_code, so a code change still reaches this
    // test and sends the code.
    if (cur.trigger_code != sent.trigger_code) {
        sent.trigger_code = cur.trigger_code;
        if (!send_command(reg::kTriggerCode, cur.trigger_code)) return false;
    }
    // Offsets are resent here because offset_for depends on volt_div as well as position. Relay B
    // is zeroed before A and B are written.
    if (cur.a_volt_div != sent.a_volt_div || cur.b_volt_div != sent.b_volt_div ||
        cur.a_coupling != sent.a_coupling || cur.b_coupling != sent.b_coupling) {
        sent.a_volt_div = cur.a_volt_div;
        sent.b_volt_div = cur.b_volt_div;
        sent.a_coupling = cur.a_coupling;
        sent.b_coupling = cur.b_coupling;
        rebuild_relay_bytes();
        if (!send_command(reg::kRun, kRunStop)) return false;
        sent.a_position = cur.a_position;
        sent.b_position = cur.b_position;
        send_current_offsets();
        if (!send_command(reg::kRelayB, 0) || !send_command(reg::kRelayA, relay_a_) ||
            !send_command(reg::kRelayB, relay_b_))
            return false;
        // The relays need time to settle before the instrument runs again.
        for (int i = 0; i < kSettlingStops; ++i)
            if (!send_command(reg::kRun, kRunStop)) return false;
        mark_stream_start();
        if (!send_command(reg::kRun, run_code())) return false;
        clear_traces();
    }
    return true;
}

// send_changes runs only when send_run_mode succeeded.
bool Scope::send_settings() { return send_run_mode() && send_changes(); }

// Sets the same differences as reset_scope_defaults, but leaves sent.run_mode for the caller to
// set.
void Scope::force_full_send() {
    const Torv& c = ctx_.current_settings;
    Torv& s = ctx_.sent_settings;
    s.time_base = kUnsentTimeBase;
    s.a_position = static_cast<int16_t>(c.a_position + 1);
    s.b_position = static_cast<int16_t>(c.b_position + 1);
    s.a_volt_div = static_cast<uint8_t>(c.a_volt_div + 1);
    s.b_volt_div = static_cast<uint8_t>(c.b_volt_div + 1);
    s.a_coupling = c.a_coupling + 1;
    s.b_coupling = c.b_coupling + 1;
    s.trigger_code = static_cast<uint8_t>(c.trigger_code + 1);
    s.trigger_level = static_cast<int16_t>(c.trigger_level + 1);
}

// ---------------------------------------------------------------- connection

void Scope::attach(std::string_view name) {
    // An unparsable name returns without changing the caption or the link. Otherwise the caption
    // reads kBaseCaption, then " -", then instance_number + 1 (for example "-1" for instance 0).
    const auto n = parse_device_name(name);
    if (!n) return;
    caption_ = kBaseCaption;
    caption_ += " -";
    caption_ += std::to_string(instance_number + 1);
    ui_.set_caption(caption_);
    link_.attach(*n, this);
}

// Returns true at once while connected. Otherwise the mode becomes NoDevice until init_instrument
// succeeds. On any failure, run button 7 is highlighted and the device search is started.
bool Scope::connect(std::string_view name) {
    if (link_.connected()) return true;
    ctx_.current_settings.run_mode = RunMode::NoDevice;
    if (link_.open_device(name)) {
        attach(name);
        if (init_instrument()) {
            reset_roll_state();
            search_.stop();
            return true;
        }
        attach(name);
        link_.close_slot(*parse_device_name(name));
    }
    ui_.highlight_run_button(7);
    search_.start();
    return false;
}

// Takes one of two paths. In logic mode (not in logic demo) it restores the scope settings and
// hands over to the logic side. Otherwise it puts the instrument in scope mode, sets defaults or
// restores the earlier settings, and sends everything.
bool Scope::init_instrument() {
    Torv& cur = ctx_.current_settings;
    Torv& sent = ctx_.sent_settings;
    // A new handle starts with an empty queue: a packet cut off by the unplug must not be
    // completed with the first bytes of the new connection.
    packet_received_ = 0;
    packet_expected_ = kMinPacketLength;
    if (logic_mode && !logic_.logic_demo) {
        send_command(reg::kRelayB, kRelayBFinal);
        cur.run_mode = RunMode::Auto;
        sent.run_mode = RunMode::Demo;
        // A stored time base that valid_time_base rejects falls back to kFallbackTimeBase before
        // anything is derived or sent.
        if (!valid_time_base(cur.time_base)) cur.time_base = kFallbackTimeBase;
        ui_.redraw_knobs();
        refresh_derived(ctx_, cur);
        force_full_send();
        if (!send_settings()) return false;
        hooks_.enter_logic_mode(*this);
        return logic_.reenter_after_connection();
    }
    ui_.enter_scope_layout();
    if (!send_command(reg::kRun, kRunStop)) return false;
    // The result of this first init command is not checked; only the stop and mode commands that
    // follow must succeed.
    send_command(reg::kInit, 0);
    if (!send_command(reg::kRun, kRunStop) || !send_command(reg::kLogicMode, 0) || !send_command(reg::kScopeMode, 0))
        return false;
    logic_mode = false;
    if (!had_connection_) {
        reset_scope_defaults(ctx_);
    } else {
        // A reconnection (a USB glitch, an unplug and replug) keeps what the user had set,
        // the trigger mode included.
        cur.run_mode = resume_mode_;
        if (cur.run_mode == RunMode::Single) cur.single_armed = 1;
        if (!valid_time_base(cur.time_base)) cur.time_base = kFallbackTimeBase;
        refresh_derived(ctx_, cur);
        force_full_send();
        // Marking Demo as sent makes send_run_mode transmit the resumed mode.
        sent.run_mode = RunMode::Demo;
    }
    // The offset sequence counter runs on across connections, as the last bytes sent are kept.
    if (!send_settings() || !send_command(reg::kInit, 0)) return false;
    clear_traces();
    // Reset to Demo again because send_settings has just recorded the mode as sent; this makes the
    // run command follow the second init.
    sent.run_mode = RunMode::Demo;
    if (!send_run_mode()) return false;
    had_connection_ = true;
    ui_.highlight_run_button(run_button_index(mode_of(cur)));
    ui_.redraw_knobs();
    // The closing 24 on register 161 would also clear both gain fields. After a first connection
    // they are 0 at the start-up ranges, so this is exactly 24; a reconnection that kept a range
    // with a gain stage must leave that stage in force, or the instrument measures on another
    // range than the knob shows.
    send_command(reg::kRelayB, static_cast<uint8_t>(kRelayBFinal | (relay_b_ & kGainBitsB)));
    return true;
}

// Returns false whenever a connect or reconnect was attempted, even if it succeeded, so callers
// act on the link only from the next call.
bool Scope::check_link() {
    if (!link_.connected()) {
        connect(device_name(home_device_));
        return false;
    }
    if (link_.link_status != kLibSuccess) {
        reconnect();
        return false;
    }
    return true;
}

// Does nothing while calibration runs, while its dialog shows, or during playback. Auto, Normal
// and Single are kept for init_instrument to resume; any other mode except NoDevice resumes as
// Auto.
void Scope::reconnect() {
    if (hooks_.calibration_running() || hooks_.calibration_dialog_showing() ||
        ctx_.current_settings.run_mode == RunMode::Playback)
        return;
    switch (ctx_.current_settings.run_mode) {
    case RunMode::Auto:
    case RunMode::Normal:
    case RunMode::Single: resume_mode_ = ctx_.current_settings.run_mode; break;
    case RunMode::NoDevice: break; // still searching: the mode the connection was lost in stays
    default: resume_mode_ = RunMode::Auto; break;
    }
    resyncs_without_frame_ = ticks_without_frame_ = 0;
    link_error_shown_ = false;
    hooks_.close_recording();
    caption_ = kBaseCaption;
    ui_.set_caption(caption_);
    ui_.set_product_line({});
    device_variant = 51;
    info_received = false;
    cal_file_loaded = false;
    hooks_.reset_logic_controls();
    ctx_.logic_frame_settings = ctx_.logic_settings;
    hooks_.refresh_calibration_view();
    if (link_.connected()) {
        // The slot is freed even while searching: a slot left owned by a closed handle could
        // never be opened again.
        link_.close_connected();
        // With NoDevice the handle is closed but no connect is attempted here.
        if (ctx_.current_settings.run_mode == RunMode::NoDevice) return;
    }
    connect(device_name(home_device_));
}

} // namespace orv
