// SPDX-License-Identifier: MIT
#include "core/logic/logic_acquisition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/logic/logic_rates.h"
#include "core/scope/acquisition.h"
#include "core/scope/register_command.h"

namespace orv {

namespace {

namespace lreg {
inline constexpr uint8_t kTriggerCentreA = 168; // always 127
inline constexpr uint8_t kTriggerCentreB = 169; // always 127
// The pattern value and mask take the low byte of the trigger value and mask settings.
inline constexpr uint8_t kTriggerValue = 171;
inline constexpr uint8_t kTriggerMask = 172;
} // namespace lreg

// Run modes as numbers: modes 1..3 are the running ones, with 1 handled as AUTO and 3 as single
// elsewhere in this file.
int mode_of(const Torv& s) { return static_cast<int>(s.run_mode); }
bool running(int m) { return m >= 1 && m <= 3; }

// Three bytes of channel `ch` of an interleaved record, byte `hi` the earliest: a 24-sample word.
uint32_t word_at(const Sample* record, int ch, int32_t hi) {
    // The record interleaves the two channels, so byte k of channel ch sits at 2k + ch. The mask
    // keeps only the low byte of each sample.
    const auto byte = [&](int32_t k) { return static_cast<uint32_t>(record[2 * k + ch] & 0xFF); };
    // Example: bytes hi..hi+2 of 0x12, 0x34, 0x56 give 0x123456.
    return byte(hi + 2) + 256u * byte(hi + 1) + 65536u * byte(hi);
}

} // namespace

// Example: trigger 51 %, zoom 1, view_offset 3000, frame_count 1000. h = (130.56 - 128) - 3000 +
// 4000 = 1002.56 and l = 1002. fraction = 0.56 + 1002 % 8 = 2.56. m = 125 + 2 = 127, inside
// 4..495.
LogicTriggerPoint logic_trigger_point(double trigger_x_percent, double zoom, int32_t view_offset,
                                      uint32_t frame_count) {
    const long double per_percent = 320.0L * 0.1L * 8.0L * 0.01L; // 2.56 samples
    long double h = (static_cast<long double>(trigger_x_percent) * per_percent - 128.0L) / zoom -
                    static_cast<long double>(view_offset) + 4.0L * frame_count;
    // A zoom of 0 or a damaged setting: keep the conversion defined, the clamps below decide.
    if (std::isnan(h)) h = 0.0L;
    // Keeps the int64 conversion defined; a zoom of 0 with a non-zero numerator gives an infinity,
    // which is clamped here.
    h = std::clamp(h, -1.0e12L, 1.0e12L);
    const auto l = static_cast<int64_t>(h); // toward zero
    LogicTriggerPoint p;
    // The sample position within the byte: the sub-sample part plus l mod 8. For a negative h it
    // can be negative, and then the lower clamp sets it to 0.
    p.fraction = static_cast<double>((h - static_cast<long double>(l)) + static_cast<long double>(l % 8));
    int64_t m = l / 8 + 2;
    // With frame_count 1000 the upper bound is 495. A clamp on either side drops the fraction
    // because the trigger no longer sits where it was asked.
    const int64_t upper = static_cast<int64_t>(frame_count / 2) - 5;
    if (m < 4) {
        m = 4;
        p.fraction = 0.0;
    }
    if (m > upper) {
        m = upper;
        p.fraction = 0.0;
    }
    p.pretrigger_bytes = static_cast<int32_t>(m);
    return p;
}

// Places the 16-bit mask and value at bits 16..31 and slides the 24-bit word left by 0..16. It
// returns the first shift where the masked bits equal the value. Example: mask 0x00FF, value
// 0x00A5, w 0x0A5123 gives 4. A value with bits outside the mask never matches, giving -1.
int logic_pattern_shift(uint32_t w, int16_t mask, int16_t value) {
    // w x 2^16 reaches 2^40: 64-bit throughout.
    const uint64_t m = static_cast<uint64_t>(static_cast<uint16_t>(mask)) << 16;
    const uint64_t v = static_cast<uint64_t>(static_cast<uint16_t>(value)) << 16;
    for (int j = 0; j <= 16; ++j)
        if (((static_cast<uint64_t>(w) << j) & m) == v) return j;
    return -1;
}

// Channel 1 when the clock is external or the trigger source is 1; otherwise channel 0.
int logic_trigger_channel(const LogicSettings& s) { return (s.external_clock == 1 || s.trigger_source == 1) ? 1 : 0; }

LogicAcquisition::LogicAcquisition(Scope& scope, LogicFrameAccess frame) : scope_(scope), frame_(frame) {}

// ---------------------------------------------------------------- commands

bool LogicAcquisition::apply_logic_settings() {
    if (logic_demo) return true;
    ScopeContext& ctx = scope_.context();
    const Torv& c = ctx.current_settings;
    LogicSettings& l = ctx.logic_settings;
    const int mode = mode_of(c);
    // Mode 0 sends stop twice and succeeds only if both sends do. The trigger point is not
    // recomputed in this case.
    if (mode == 0) return scope_.send_command(reg::kRun, kRunStop) && scope_.send_command(reg::kRun, kRunStop);
    if (mode == 7 || mode == 8) return true;

    // Recomputed on each call; fine_offset later reads its fraction.
    trigger_point_ = logic_trigger_point(c.trigger_x_percent, l.zoom, c.view_offset, frame_.frame_count());
    const int32_t m = trigger_point_.pretrigger_bytes;
    // Derived from the rate here, so logic_trigger_channel follows every rate change.
    l.external_clock = is_external_clock_rate(l.rate_index) ? 1 : 0;
    const LogicRate& rate = logic_rate(l.rate_index);
    // "Low Ext." runs the instrument on its internal clock; the program samples on the edges.
    const int e = l.rate_index == kLowExtLogicRate ? 0 : (l.external_clock & 1);
    // Each input is masked to its width before it is added, e.g. e 1, source 0, edge 2 gives 0x31
    // + 4 + 128.
    const auto config = static_cast<uint8_t>(0x31 + 4 * e + 8 * (l.trigger_source & 1) + 64 * (l.clock_edge & 3));
    // The pre-trigger byte count is split into a low and a high byte. The short-circuit stops at
    // the first failed send, so later registers keep their old values.
    if (!scope_.send_command(reg::kTriggerPosLow, static_cast<uint8_t>(m % 256)) ||
        !scope_.send_command(reg::kTriggerPosHigh, static_cast<uint8_t>(m / 256)) ||
        !scope_.send_command(reg::kRun, kRunStop) || !scope_.send_command(lreg::kTriggerCentreA, 127) ||
        !scope_.send_command(lreg::kTriggerCentreB, 127) ||
        !scope_.send_command(lreg::kTriggerMask, static_cast<uint8_t>(l.trigger_mask)) ||
        !scope_.send_command(lreg::kTriggerValue, static_cast<uint8_t>(l.trigger_value)) ||
        !scope_.send_command(reg::kLogicMode, config) ||
        !scope_.send_command(reg::kTimeBaseLow, static_cast<uint8_t>(rate.clock_code % 256)) ||
        !scope_.send_command(reg::kTimeBaseHigh, static_cast<uint8_t>(rate.clock_code / 256)))
        return false;
    // The instrument is stopped: what it queued until now was captured at the old rate, trigger
    // point or pattern, and would be shown as frames of the new settings.
    scope_.drop_backlog();
    frame_.clear_traces();
    // Block rates run in the current mode number; the other rates stream.
    const uint8_t run = rate.transfer == LogicTransfer::Block ? static_cast<uint8_t>(mode) : kRunStream;
    if (!scope_.send_command(reg::kRun, run)) return false;
    scope_.logic_mode = true;
    frame_.clear_traces();
    // The stream path then fills a new frame from bit 0.
    bit_count_ = 0;
    return true;
}

bool LogicAcquisition::send_leave_sequence() {
    // Stops at the first failed command.
    return scope_.send_command(reg::kRun, kRunStop) && scope_.send_command(reg::kLogicMode, 0) &&
           scope_.send_command(reg::kScopeMode, 0);
}

// ---------------------------------------------------------------- controls

bool LogicAcquisition::enter_logic_mode(int16_t knob_rate) {
    ScopeContext& ctx = scope_.context();
    Torv& c = ctx.current_settings;
    // Without a device nothing changes.
    if (c.run_mode == RunMode::NoDevice) return true;
    logic_demo = false;
    scope_.logic_mode = true;
    frame_.set_timebar(kLogicTimebarMaximum, kLogicTimebarMaximum / 2);
    c.trigger_x_percent = 50.0;
    c.view_offset = scope_.timebar_position();
    // The rate from the knob is taken only on models that allow it.
    if (logic_rate_knob_allowed(ctx.device_model)) ctx.logic_settings.rate_index = knob_rate;
    // run_key itself ends in apply_logic_settings, so the settings are sent twice. Keeping its
    // result first means both calls run, and the result is true only when both succeed.
    const bool keyed = run_key(RunMode::Auto, 50.0);
    return apply_logic_settings() && keyed;
}

// Only local state changes; afterwards run_key and apply_logic_settings return at once because
// logic_demo is set.
void LogicAcquisition::enter_logic_demo() {
    Torv& c = scope_.context().current_settings;
    if (c.run_mode == RunMode::NoDevice) return;
    logic_demo = true;
    scope_.logic_mode = true;
    frame_.set_timebar(kLogicTimebarMaximum, kLogicTimebarMaximum / 2);
    c.trigger_x_percent = 50.0;
    c.view_offset = scope_.timebar_position();
    c.run_mode = RunMode::Demo;
}

bool LogicAcquisition::leave_logic_mode() {
    ScopeContext& ctx = scope_.context();
    Torv& c = ctx.current_settings;
    // The display is reset even when the instrument was never in logic mode.
    frame_.set_timebar(kScopeTimebarMaximum, kScopeTimebarMaximum / 2);
    c.trigger_x_percent = 50.0;
    c.view_offset = scope_.timebar_position();
    ctx.user_prefs.grid_on = 1;
    frame_.clear_traces();
    logic_demo = false;
    if (!scope_.logic_mode) return true;
    bool ok = send_leave_sequence();
    // Cleared even when the leave commands failed.
    scope_.logic_mode = false;
    if (ok) {
        // The scope time base is sent again only after a successful leave sequence.
        const int32_t code = time_base_code(c.time_base, ctx.device_model);
        ok = scope_.send_command(reg::kTimeBaseLow, static_cast<uint8_t>(code % 256)) &&
             scope_.send_command(reg::kTimeBaseHigh, static_cast<uint8_t>(code / 256));
    }
    // Set in every case once the instrument was in logic mode.
    ctx.sent_settings.run_mode = RunMode::Hold;
    frame_.clear_traces();
    return ok;
}

bool LogicAcquisition::reenter_after_connection() {
    scope_.logic_mode = true;
    // The result of run_key is not used; apply_logic_settings is sent again, keeping the trigger
    // position.
    run_key(RunMode::Auto, std::nullopt);
    return apply_logic_settings();
}

bool LogicAcquisition::run_key(RunMode mode, std::optional<double> trigger_x_percent) {
    if (logic_demo) return true;
    ScopeContext& ctx = scope_.context();
    Torv& c = ctx.current_settings;
    Torv& sent = ctx.sent_settings;
    const int m = static_cast<int>(mode);
    c.single_armed = 1;
    // A move from a sent AUTO to mode 2 or 3 asks for a clear.
    if (sent.run_mode == RunMode::Auto && (m == 2 || m == 3)) scope_.clear_request = true;
    // Running modes restart the view and buffers, so no old frame mixes with the new run.
    if (running(m)) {
        if (trigger_x_percent) c.trigger_x_percent = *trigger_x_percent;
        c.view_offset = scope_.timebar_position();
        frame_.first_roll_buffer();
        frame_.clear_traces();
        scope_.set_frame_length(0);
    }
    // Without a device, the buffer reset above still happens but nothing is sent.
    if (c.run_mode == RunMode::NoDevice) return true;
    if (c.run_mode == RunMode::Hold && running(m)) sent.run_mode = RunMode::Hold;
    c.run_mode = mode;
    // Single with block transfer marks AUTO as the mode already sent.
    if (mode == RunMode::Single && c.block_transfer) sent.run_mode = RunMode::Auto;
    return apply_logic_settings();
}

bool LogicAcquisition::zoom_in() {
    double& z = scope_.context().logic_settings.zoom;
    // Written as !(z < max) so a NaN zoom is refused as well.
    if (!(z < kLogicZoomMax)) return false;
    z *= 2.0;
    return true;
}

bool LogicAcquisition::zoom_out() {
    double& z = scope_.context().logic_settings.zoom;
    // Halving is allowed only while z is at least 1/65: 1/64 becomes 1/128, which then stops
    // further steps. NaN and near-zero values are refused too.
    if (!(z > 0.00001) || z < 1.0 / 65.0) return false;
    z *= 0.5;
    return true;
}

bool LogicAcquisition::place_trigger(std::optional<double> trigger_x_percent) {
    Torv& c = scope_.context().current_settings;
    if (trigger_x_percent) c.trigger_x_percent = *trigger_x_percent;
    c.view_offset = scope_.timebar_position();
    return apply_logic_settings();
}

// ---------------------------------------------------------------- fine trigger offset

void LogicAcquisition::set_fine_offset(double offset) {
    ScopeContext& ctx = scope_.context();
    ctx.logic_settings.trigger_fine_offset = offset;
    ctx.logic_frame_settings.trigger_fine_offset = offset;
}

// The trigger word at first_byte gives the pattern shift j, which is never below 0. When the
// trigger point has no fraction, j drops by one. Example: j 3, fraction 2.56, correction 7, zoom 1
// gives 3 - 2.56 - 7 = -6.56.
double LogicAcquisition::fine_offset(const Sample* record, int32_t first_byte, int correction) const {
    const LogicSettings& l = scope_.context().logic_settings;
    const uint32_t w = word_at(record, logic_trigger_channel(l), first_byte);
    int j = std::max(logic_pattern_shift(w, l.trigger_mask, l.trigger_value), 0);
    if (trigger_point_.fraction == 0.0) --j;
    // A zero, negative or non-finite zoom gives offset 0 instead of a division by it.
    if (!(std::isfinite(l.zoom) && l.zoom > 0.0)) return 0.0;
    return (j - trigger_point_.fraction - correction) / l.zoom;
}

// ---------------------------------------------------------------- packets

void LogicAcquisition::handle_packet() {
    // Each packet takes the path of the current rate's transfer mode.
    if (logic_rate(scope_.context().logic_settings.rate_index).transfer == LogicTransfer::Block)
        handle_logic_block_packet();
    else
        handle_logic_stream_packet();
}

void LogicAcquisition::handle_logic_block_packet() {
    ScopeContext& ctx = scope_.context();
    const int mode = mode_of(ctx.current_settings);
    // Mode 0 outside calibration, and mode 6, drop the packet unshown.
    if ((mode == 0 && !frame_.calibration_running()) || mode == 6) {
        frame_.release_packet_buffer();
        return;
    }
    const uint32_t f = frame_.frame_count();
    const Sample* frame = frame_.packet_samples();
    frame_.set_roll_count(f);
    frame_.advance_packet_buffer();
    // Only running modes update the fine offset, here with first byte pretrigger - 4 and
    // correction 15.
    if (running(mode)) set_fine_offset(fine_offset(frame, trigger_point_.pretrigger_bytes - 4, 15));
    ctx.logic_settings.sample_count = static_cast<int32_t>(4 * f);
    frame_.commit(frame, f);
}

// Copies bit i of both channels from the packet into bit bit_count_ of the roll buffer, most
// significant bit first. Example: bit_count_ 10 writes bit 5 of entries 2 and 3.
void LogicAcquisition::copy_sample(Sample* roll, const Sample* in, uint32_t i) {
    const uint32_t c = bit_count_;
    const uint32_t k = 2 * (c / 8);
    // The roll buffer holds more than a frame and its pre-trigger part; never write past it.
    if (k + 1 >= kRollBufferEntries) return;
    const int out_bit = 7 - static_cast<int>(c % 8);
    const int in_bit = 7 - static_cast<int>(i % 8);
    const uint32_t src = 2 * (i / 8);
    // A byte starts from zero: the buffer may hold the end-of-data code 256 there.
    if (c % 8 == 0) roll[k] = roll[k + 1] = 0;
    const auto put = [&](Sample& e, Sample from) {
        e = static_cast<Sample>(((from >> in_bit) & 1) ? (e | 1 << out_bit) : (e & ~(1 << out_bit)));
    };
    put(roll[k], in[src]);
    put(roll[k + 1], in[src + 1]);
    ++bit_count_;
}

void LogicAcquisition::handle_logic_stream_packet() {
    ScopeContext& ctx = scope_.context();
    Torv& c = ctx.current_settings;
    LogicSettings& l = ctx.logic_settings;
    const int mode = mode_of(c);
    if ((mode == 0 && !frame_.calibration_running()) || mode == 6) {
        frame_.release_packet_buffer();
        return;
    }
    const uint32_t f = frame_.frame_count();
    // A roll count beyond a frame starts a new frame on a fresh roll buffer.
    if (frame_.roll_count() > f) {
        frame_.reset_roll_carry();
        frame_.set_roll_count(0);
        bit_count_ = 0;
        frame_.set_frame(frame_.roll_buffer(), 0);
        frame_.set_roll_triggered(false);
        l.sample_count = 0;
        frame_.switch_roll_buffer();
    }
    const bool single = mode == 3;
    // A single capture that is disarmed and already full ignores the packet.
    if (single && !c.single_armed && frame_.frame_length() == f) return;

    const Sample* in = frame_.packet_samples();
    const uint32_t n = 4 * f; // 8P input samples per channel
    const bool low_ext = l.rate_index == kLowExtLogicRate;
    // Low Ext. looks at every input sample and keeps only those on a clock edge; other rates
    // decimate by the rate's step, at least 1.
    const uint32_t step = low_ext ? 1 : std::max<uint32_t>(logic_rate(l.rate_index).step, 1);
    // At the start of a frame, the previous level is set so that the first real edge counts.
    if (low_ext && bit_count_ == 0) previous_clock_ = l.clock_edge == 0 ? 0 : 1;

    for (uint32_t i = 0; i < n; i += step) {
        if (low_ext) {
            // The clock level is bit i of channel 0's byte.
            const auto level = static_cast<uint8_t>((in[2 * (i / 8)] >> (7 - i % 8)) & 1);
            if (level == previous_clock_) continue;
            // Edge 0 takes rising edges, edge 1 falling edges, and any other value both.
            const bool enabling =
                l.clock_edge == 0 ? level == 1 : (l.clock_edge == 1 ? level == 0 : true);
            previous_clock_ = level;
            if (!enabling) continue;
        }
        copy_sample(frame_.roll_buffer(), in, i);
        if (bit_count_ < n) continue;
        // AUTO commits the first full frame and drops the rest of the packet.
        if (mode == 1) {
            // AUTO: a full frame; the rest of the packet is dropped.
            l.sample_count = static_cast<int32_t>(4 * f);
            frame_.set_roll_count(2 * (bit_count_ / 8));
            frame_.commit(frame_.roll_buffer(), f);
            frame_.first_roll_buffer();
            bit_count_ = 0;
            return;
        }
        // A triggered frame is complete once it reaches n bits; triggering itself is found in
        // stream_trigger.
        if (frame_.roll_triggered()) complete_triggered_frame();
    }
    frame_.advance_packet_buffer();
    frame_.set_roll_count(2 * (bit_count_ / 8));
    // AUTO shows the partial frame after each packet.
    if (mode == 1) {
        l.sample_count = static_cast<int32_t>(bit_count_);
        frame_.commit(frame_.roll_buffer(), frame_.roll_count());
        return;
    }
    stream_trigger(single);
}

// Shows a full frame, then re-arms: the bit count and roll count are zeroed, the trigger flag is
// cleared and the other roll buffer is used.
void LogicAcquisition::complete_triggered_frame() {
    const uint32_t f = frame_.frame_count();
    scope_.context().logic_settings.sample_count = static_cast<int32_t>(4 * f);
    frame_.set_roll_count(f);
    frame_.commit(frame_.roll_buffer(), f);
    bit_count_ = 0;
    frame_.set_roll_count(0);
    frame_.set_roll_triggered(false);
    frame_.switch_roll_buffer();
}

void LogicAcquisition::stream_trigger(bool single) {
    ScopeContext& ctx = scope_.context();
    Torv& c = ctx.current_settings;
    LogicSettings& l = ctx.logic_settings;
    const uint32_t f = frame_.frame_count();
    Sample* roll = frame_.roll_buffer();
    const auto m_bytes = static_cast<uint32_t>(trigger_point_.pretrigger_bytes);
    const uint32_t m_bits = 8 * m_bytes;

    bool found_now = false;
    // The search runs only once a full pre-trigger part exists, no trigger is held, and a single
    // capture is still armed.
    const bool searched = bit_count_ >= m_bits && !frame_.roll_triggered() && (!single || c.single_armed);
    if (searched) {
        const int ch = logic_trigger_channel(l);
        // pretrigger_bytes >= 4: the word's first byte k - 3 is never before the record.
        for (uint32_t b = m_bits; b < bit_count_; b += 7) {
            const auto k = static_cast<int32_t>(b / 8);
            if (logic_pattern_shift(word_at(roll, ch, k - 3), l.trigger_mask, l.trigger_value) < 0) continue;
            frame_.set_roll_triggered(true);
            trigger_bit_ = b;
            c.single_armed = 0;
            found_now = true;
            break;
        }
        if (!found_now) {
            // Keep only the newest pre-trigger part (and the byte being filled).
            const uint32_t src = 2 * (bit_count_ / 8) - 2 * m_bytes;
            std::memmove(roll, roll + src, (2 * m_bytes + 2) * sizeof(Sample));
            frame_.set_roll_count(2 * m_bytes);
            bit_count_ = m_bits + bit_count_ % 8;
            return;
        }
    }
    if (found_now) {
        // The trigger moves to the pre-trigger position once; the bit is rebased with it.
        const uint32_t d = trigger_bit_ / 8 - m_bytes;
        const uint32_t count = frame_.roll_count();
        std::memmove(roll, roll + 2 * d, (count - 2 * d + 2) * sizeof(Sample));
        frame_.set_roll_count(count - 2 * d);
        bit_count_ -= 8 * d;
        trigger_bit_ -= 8 * d;
        l.sample_count = static_cast<int32_t>(bit_count_);
        if (frame_.roll_count() >= f) {
            // The frame filled within this packet: shown and re-armed like one completed sample by sample.
            set_fine_offset(fine_offset(roll, trigger_point_.pretrigger_bytes - 3, 7));
            complete_triggered_frame();
            return;
        }
        // A partial frame shows its fine offset only once it reaches m_bytes.
        if (frame_.roll_count() >= m_bytes) set_fine_offset(fine_offset(roll, trigger_point_.pretrigger_bytes - 3, 7));
        frame_.commit(roll, frame_.roll_count());
        return;
    }
    // On later packets a triggered frame is shown while it fills, once it holds more than the
    // pre-trigger part.
    if (frame_.roll_triggered() && frame_.roll_count() > 2 * m_bytes) {
        l.sample_count = static_cast<int32_t>(bit_count_);
        frame_.commit(roll, frame_.roll_count());
    }
}

} // namespace orv
