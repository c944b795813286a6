// SPDX-License-Identifier: MIT
#include "core/calibration/auto_calibration.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "core/scope/acquisition.h"
#include "core/scope/register_command.h"
#include "core/scope/tables.h"

namespace orv::calibration {

namespace {

// A channel's curve starts at the first measured code whose mean reaches this value.
constexpr double kLowestUsable = 1.0;
// A channel's curve ends at the last measured code whose mean is at most this value.
constexpr double kHighestUsable = 253.0;
// `invert_curve` starts with this code; it is kept only when every mean lies 255 or more from the
// level.
constexpr int kStartCode = 800;
// The value written to the run register to ask for one calibration frame.
constexpr uint8_t kRunCalibrationFrame = 6;
constexpr uint8_t kGroundedInputs = 3;
// The time base used during the sweep, and also by the fallback restore.
constexpr uint8_t kCalibrationTimeBase = 7;

// The default watchdog clock: monotonic seconds.
double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Range {
    int low = 0, high = 0;
    bool usable = false;
};

// The usable range of one channel's measured codes. A mean that never reaches 1.0 or never
// falls to 253.0 has no range: taking code 0 for the missing end would accept a curve that
// the inversion cannot use.
Range usable_range(const double (&m)[kDacCodes]) {
    Range r;
    bool low_found = false, high_found = false;
    // Scans the measured codes 0, 10, ... upward, and the first one reading at least 1.0 is the
    // low end.
    for (int s = 0; s <= kDacLastMeasured; s += kDacStep) {
        if (m[s] >= kLowestUsable) {
            r.low = s;
            low_found = true;
            break;
        }
    }
    // Scans downward from 4090, and the first code reading at most 253.0 is the high end.
    for (int s = kDacLastMeasured; s >= 0; s -= kDacStep) {
        if (m[s] <= kHighestUsable) {
            r.high = s;
            high_found = true;
            break;
        }
    }
    // Needs `high > low` so that `complete_curve` has at least one measured step to take a slope
    // from.
    r.usable = low_found && high_found && r.high > r.low;
    return r;
}

void complete_curve(double (&m)[kDacCodes], Range r) {
    for (int s = r.low; s < r.high; s += kDacStep)
        for (int c = s; c < s + kDacStep; ++c) m[c] = m[s] + (m[s + kDacStep] - m[s]) * 0.1 * (c - s);
    const double first_slope = m[r.low + kDacStep] - m[r.low];
    // Codes below the low end continue the first step's slope (`c - r.low` is negative here).
    for (int c = 0; c < r.low; ++c) m[c] = m[r.low] + first_slope * 0.1 * (c - r.low);
    const double last_slope = m[r.high] - m[r.high - kDacStep];
    // Codes above the high end, which always include the unmeasured 4091..4095, continue the last
    // step's slope.
    for (int c = kDacCodes - 1; c > r.high; --c) m[c] = m[r.high] + last_slope * 0.1 * (c - r.high);
}

void copy_block(int16_t (&blocks)[kOffsetBlocks][kBlockEntries], int from, int to) {
    std::memcpy(blocks[to], blocks[from], sizeof(blocks[from]));
}

} // namespace

// `None` gives an empty text, and `fail` passes that on as "no device text".
std::string_view curve_failure_text(CurveFailure failure) {
    switch (failure) {
    case CurveFailure::A: return kFailureA;
    case CurveFailure::B: return kFailureB;
    case CurveFailure::AB: return kFailureAB;
    case CurveFailure::None: break;
    }
    return {};
}

// Both ranges are checked before either curve is completed, so on any failure both channels stay
// as measured.
CurveFailure build_transfer_curve(SweepTable& sweep) {
    const Range a = usable_range(sweep.mean[0]);
    const Range b = usable_range(sweep.mean[1]);
    if (!a.usable && !b.usable) return CurveFailure::AB;
    if (!a.usable) return CurveFailure::A;
    if (!b.usable) return CurveFailure::B;
    complete_curve(sweep.mean[0], a);
    complete_curve(sweep.mean[1], b);
    return CurveFailure::None;
}

// For each channel and each level, every code is searched; the strict `<` keeps the lowest code on
// a tie.
void invert_curve(const SweepTable& sweep, int16_t (&block)[kBlockEntries]) {
    for (int ch = 0; ch < 2; ++ch) {
        const double(&m)[kDacCodes] = sweep.mean[ch];
        int code[kOffsetPairs];
        for (int j = 0; j < kOffsetPairs; ++j) {
            int best_code = kStartCode;
            double best = 255.0;
            for (int k = 0; k < kDacCodes; ++k) {
                const double d = std::fabs(j - m[k]);
                if (d < best) {
                    best = d;
                    best_code = k;
                }
            }
            code[j] = best_code;
        }
        // A code of 0 takes the next nonzero code above it; the last level is never replaced, and
        // a level stays 0 when every level above it is also 0.
        for (int j = 0; j < kOffsetPairs - 1; ++j) {
            if (code[j] != 0) continue;
            for (int n = j + 1; n < kOffsetPairs; ++n) {
                if (code[n] != 0) {
                    code[j] = code[n];
                    break;
                }
            }
        }
        // A goes to even entries and B to odd ones; codes are capped at 4095.
        for (int j = 0; j < kOffsetPairs; ++j)
            block[2 * j + ch] = static_cast<int16_t>(code[j] > kDacCodes - 1 ? kDacCodes - 1 : code[j]);
    }
}

// The sources 4, 5 and 6 are never targets, so the order of these copies does not matter.
void copy_decades(int16_t (&blocks)[kOffsetBlocks][kBlockEntries]) {
    // 5 V -> 0.5 V and 0.05 V; 2 V -> 0.2 V and 0.02 V; 1 V -> 0.1 V and 0.01 V: the attenuator
    // changes between them, the gain stage and so the DAC transfer does not.
    copy_block(blocks, 6, 3);
    copy_block(blocks, 6, 0);
    copy_block(blocks, 5, 9);
    copy_block(blocks, 5, 2);
    copy_block(blocks, 4, 8);
    copy_block(blocks, 4, 1);
}

// Copies out through a local `OffsetBlocks` of the same size (checked at compile time) and copies
// back after the decade copies.
void copy_decades(OffsetTable& table) {
    static_assert(sizeof(OffsetBlocks) == sizeof(table.entries));
    OffsetBlocks blocks;
    std::memcpy(blocks, table.entries, sizeof(blocks));
    copy_decades(blocks);
    std::memcpy(table.entries, blocks, sizeof(blocks));
}

// ---------------------------------------------------------------- the procedure

AutoCalibration::AutoCalibration(Scope& scope, CalibrationObserver& observer)
    : clock(steady_seconds), scope_(scope), observer_(observer) {}

AutoCalibration::StartResult AutoCalibration::start() {
    ScopeContext& ctx = scope_.context();
    const RunMode m = ctx.current_settings.run_mode;
    // Every other run mode is refused before anything changes.
    if (m != RunMode::Auto && m != RunMode::Normal && m != RunMode::Single) return StartResult::WrongRunMode;
    if (calibrating_ || phase_ != Phase::Idle) return StartResult::Busy;
    // The per-instrument file is named after the information packet.
    if (!scope_.info_received || scope_.cal_name().empty()) return StartResult::NoInstrument;
    // Saved before the run mode is set to Hold; the restore puts back its ranges, couplings,
    // positions, trigger and time base.
    before_ = ctx.current_settings;
    have_before_ = true;
    scope_.send_command(reg::kRun, kRunStop);
    ctx.current_settings.run_mode = RunMode::Hold;
    scope_.ui().highlight_run_button(run_button_index(static_cast<int>(RunMode::Hold)));
    ctx.sent_settings.run_mode = RunMode::Normal;
    // The first index's sweep measures code 0 over this many extra frames before stepping.
    settle_ = kFirstSettleFrames;
    phase_ = Phase::WaitingNext;
    return StartResult::Started;
}

bool AutoCalibration::prepare() {
    if (phase_ != Phase::WaitingNext) return false;
    ScopeContext& ctx = scope_.context();
    Torv& cur = ctx.current_settings;
    Torv& sent = ctx.sent_settings;
    cur.time_base = kCalibrationTimeBase;
    cur.a_volt_div = cur.b_volt_div = kFirstVoltDiv;
    cur.a_coupling = cur.b_coupling = kCouplingAC;
    cur.run_mode = RunMode::Auto;
    refresh_derived(ctx, cur);
    volt_div_ = kFirstVoltDiv;
    sent.time_base = 10;
    sent.a_volt_div = sent.b_volt_div = 8;
    sent.a_coupling = sent.b_coupling = kCouplingDC;
    // Block 7 is never measured; it keeps what the table in use has there.
    std::memcpy(new_table_, ctx.offset_table.entries, sizeof(new_table_));
    // A failed command ends in `fail`: the observer is told and the phase goes back to Idle, so
    // `begin` is refused.
    if (!scope_.send_settings() || !scope_.send_command(reg::kRun, kRunStop)) {
        fail();
        return false;
    }
    if (!scope_.send_command(reg::kInit, kGroundedInputs) || !set_dacs(0)) {
        fail();
        return false;
    }
    // Matches the `set_dacs(0)` just sent, so the first measurement is stored at code 0.
    dac_ = 0;
    cur.run_mode = sent.run_mode = RunMode::Hold;
    scope_.ui().highlight_run_button(run_button_index(static_cast<int>(RunMode::Hold)));
    steps_ = 0;
    phase_ = Phase::Prepared;
    return true;
}

bool AutoCalibration::begin() {
    if (phase_ != Phase::Prepared) return false;
    calibrating_ = true;
    phase_ = Phase::Sweeping;
    // Drops any leftover frame so the first step cannot measure a stale one.
    scope_.clear_calibration_frame();
    frame_ = nullptr;
    frame_length_ = 0;
    // The watchdog starts timing from this request.
    last_frame_s_ = clock();
    rerequested_ = false;
    if (!request_frame()) {
        fail();
        return false;
    }
    return true;
}

void AutoCalibration::frame_ready(const Sample* frame, uint32_t length) {
    frame_ = frame;
    frame_length_ = length;
    // Each frame restarts the watchdog and re-arms its single re-request.
    last_frame_s_ = clock();
    rerequested_ = false;
}

bool AutoCalibration::request_frame() { return scope_.send_command(reg::kRun, kRunCalibrationFrame); }

bool AutoCalibration::set_dacs(int code) {
    return scope_.send_offsets(static_cast<int16_t>(code), static_cast<int16_t>(code));
}

// Frames interleave A and B, and pairs 1 to n/2 - 1 are summed; n = 10 sums pairs 1..4, and 2 *
// sum / (10 - 2) is their mean. A frame shorter than 4, or no frame, leaves the previous mean.
void AutoCalibration::measure() {
    // Pair 0 is skipped: the converter's first sample after the request is not settled.
    const uint32_t n = frame_length_;
    if (!frame_ || n < 4) return;
    uint64_t sum_a = 0, sum_b = 0;
    for (uint32_t i = 1; i < n / 2; ++i) {
        sum_a += frame_[2 * i];
        sum_b += frame_[2 * i + 1];
    }
    sweep_.mean[0][dac_] = 2.0 * static_cast<double>(sum_a) / (n - 2);
    sweep_.mean[1][dac_] = 2.0 * static_cast<double>(sum_b) / (n - 2);
}

// Each ready frame is measured at the current `dac_` before anything advances, so the frame always
// belongs to the code set one step earlier.
void AutoCalibration::step() {
    if (!calibrating_) return;
    observer_.progress(kProgressStart - steps_);
    ++steps_;
    measure();
    // Settle frames measure code 0 again and overwrite it, so only the frame after the last settle
    // frame counts.
    if (settle_ > 0) {
        --settle_;
        if (!request_frame()) fail();
        return;
    }
    dac_ += kDacStep;
    // After 4090 the code becomes 4100, which ends this index's sweep.
    if (dac_ < kDacCodes) {
        if (!set_dacs(dac_) || !request_frame()) fail();
        return;
    }
    const CurveFailure curve = build_transfer_curve(sweep_);
    if (curve != CurveFailure::None) {
        fail(curve_failure_text(curve));
        return;
    }
    // The finished curve fills block 4, 5 or 6, the block of the index just swept.
    invert_curve(sweep_, new_table_[volt_div_]);
    dac_ = 0;
    ++volt_div_;
    // Each later index settles for `kNextSettleFrames` frames instead of the first count.
    settle_ = kNextSettleFrames;
    if (volt_div_ <= kLastVoltDiv) {
        Torv& cur = scope_.context().current_settings;
        // `fail` returns void, so `return fail()` both reports and leaves.
        if (!scope_.send_command(reg::kRelayB, 0)) return fail();
        if (!set_dacs(0)) return fail();
        cur.a_volt_div = cur.b_volt_div = static_cast<uint8_t>(volt_div_);
        scope_.rebuild_relay_bytes();
        if (!scope_.send_command(reg::kRelayA, scope_.relay_byte_a()) ||
            !scope_.send_command(reg::kRelayB, scope_.relay_byte_b()) || !request_frame())
            fail();
        return;
    }
    copy_decades(new_table_);
    // The table in use gets the decade copies now, before the user chooses to save or discard.
    copy_decades(scope_.context().offset_table);
    calibrating_ = false;
    scope_.clear_calibration_frame();
    phase_ = Phase::Completed;
    observer_.completed();
}

// One timeout re-requests the frame and restarts the timer; a second one with no frame in between
// fails. With a frame at 10.0 s, the re-request comes at 11.0 s and the failure at 12.0 s.
void AutoCalibration::watchdog(double now_s) {
    if (!calibrating_ || now_s - last_frame_s_ < kFrameWatchdogSeconds) return;
    if (rerequested_) {
        fail();
        return;
    }
    rerequested_ = true;
    last_frame_s_ = now_s;
    if (!request_frame()) fail();
}

bool AutoCalibration::finish(bool save) {
    // Outside `Completed`, it does nothing and reports success.
    if (phase_ != Phase::Completed) return true;
    bool ok = true;
    if (save) {
        // Set before the store, so it stays set even when writing fails.
        scope_.cal_file_loaded = true;
        ok = store_calibration(scope_.context(), new_table_, scope_.cal_name());
        scope_.hooks().refresh_calibration_view();
    }
    phase_ = Phase::Idle;
    restore_standard_operation();
    return ok;
}

// Unlike `fail`, it puts the settings back and tells the observer nothing.
void AutoCalibration::abort() {
    calibrating_ = false;
    scope_.clear_calibration_frame();
    phase_ = Phase::Idle;
    restore_standard_operation();
}

// The instrument is left as the sweep set it; only `abort` and `finish` call the restore.
void AutoCalibration::fail(std::string_view device_text) {
    calibrating_ = false;
    scope_.clear_calibration_frame();
    phase_ = Phase::Idle;
    observer_.failed(device_text);
}

void AutoCalibration::restore_standard_operation() {
    ScopeContext& ctx = scope_.context();
    Torv& cur = ctx.current_settings;
    UiPort& ui = scope_.ui();
    // The run mode is always Auto, whatever it was before.
    cur.run_mode = RunMode::Auto;
    ui.highlight_run_button(run_button_index(static_cast<int>(RunMode::Auto)));
    if (have_before_) {
        // The sweep changed the ranges, the couplings and the time base; the user gets back
        // what was set before, not a fixed front panel.
        cur.time_base = before_.time_base;
        cur.a_volt_div = before_.a_volt_div;
        cur.b_volt_div = before_.b_volt_div;
        cur.a_coupling = before_.a_coupling;
        cur.b_coupling = before_.b_coupling;
        cur.a_position = before_.a_position;
        cur.b_position = before_.b_position;
        cur.trigger_source = before_.trigger_source;
        cur.trigger_edge = before_.trigger_edge;
        cur.trigger_level = before_.trigger_level;
        // Cleared, so a second restore falls back to the fixed settings below.
        have_before_ = false;
    } else {
        cur.time_base = kCalibrationTimeBase;
        cur.a_volt_div = cur.b_volt_div = 6;
        cur.a_position = cur.b_position = 0;
        cur.trigger_level = 0;
    }
    refresh_derived(ctx, cur);
    ui.redraw_knobs();
    scope_.force_full_send();
    ctx.sent_settings.run_mode = RunMode::Hold;
    ui.refresh_labels();
    // Leaving logic mode stops the capture, switches the instrument back to the scope and puts
    // the scope's time bar and trigger point back; a failure there is left to the sends below.
    if (scope_.logic_mode) scope_.logic().leave_logic_mode();
    ui.enter_scope_layout();
    // Any failed send here ends in a reconnect.
    if (!scope_.send_settings() || !scope_.send_command(reg::kInit, 0)) scope_.reconnect();
}

} // namespace orv::calibration
