// SPDX-License-Identifier: MIT
#include "core/panel/autoset.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::panel {
namespace {

// Where the ranges are found: 1 ms/div shows whole periods from about 100 Hz to 60 kHz and
// catches a part of anything slower.
constexpr int kScanTimeBase = 7;
// The frequency is looked for at these time bases in turn until a trace has regular edges: the
// ranges' own 1 ms/div, 2 us/div (the fastest rate; the first to see a fast signal, which 1 ms/div
// may alias), 10 ms/div and 50 ms/div (a streamed one, for signals down to a few hertz).
constexpr std::array<int, 4> kSweep{kScanTimeBase, 23, 10, 12};

// ADC counts: a trace may reach this far from its zero (the converter clips at about 127, less
// the zero's deviation) and span this much (about 6 of the 10 divisions) on the range chosen.
constexpr double kExtentLimit = 115.0;
constexpr double kSwingLimit = 162.0;
// What the trace on one range says about another: its extremes may be off by the noise and the
// rounding.
constexpr double kMargin = 1.5;
// A swing below this many counts has no edges to count (the sample noise alone spans a few).
constexpr int kEdgeSwing = 8;
// The share of samples left out at each end for the levels edges and the trigger use.
constexpr double kOuterShare = 0.01;
// Periods on screen: 2 to 5; a time base already showing them is kept with this tolerance, so a
// measurement a hair off the boundary does not move it back and forth.
constexpr double kFewestPeriods = 2.0;
constexpr double kMostPeriods = 5.0;
constexpr double kKeepTolerance = 0.03;

constexpr int kMaxRangeRounds = 8;
constexpr int kMaxRetargets = 3;
// The programs tick the engine every 40 ms; a frame that does not come within its record, the
// Auto trigger's free-run delay and this much more means the instrument stopped delivering.
constexpr double kTickSeconds = 0.04;
constexpr double kFrameSlackSeconds = 1.5;
constexpr int kMaxTicks = 500;

// A trace whose middle is a division or more from its zero carries a level, not just noise.
constexpr int kDcLevel = 25;

bool streamed(int time_base) { return time_base >= kFirstStreamedTimeBase && time_base <= kSlowestTimeBase; }

int choice_position(int volt_div) {
    const auto it = std::find(kVoltDivChoices.begin(), kVoltDivChoices.end(), volt_div);
    // The spare index 7 reads as 1 V/div.
    return it != kVoltDivChoices.end() ? static_cast<int>(it - kVoltDivChoices.begin()) : 2;
}

} // namespace

bool Autoset::dc_level(const Trace& t) { return std::abs(t.high + t.low) >= 2 * kDcLevel; }

Autoset::Autoset(Scope& scope, PanelController& panel) : scope_(scope), panel_(panel) {
    listener_ = panel_.add_listener([this](Change changed) {
        if (acting_) noticed_ |= changed;
        else if (running()) finish(AutosetState::Cancelled);
    });
}

Autoset::~Autoset() { panel_.remove_listener(listener_); }

template <class F>
void Autoset::act(F&& change) {
    acting_ = true;
    change();
    acting_ = false;
}

bool Autoset::start(int view_width) {
    if (running()) return false;
    const Torv& s = scope_.context().current_settings;
    if (scope_.logic_mode || !scope_.link().connected()) return false;
    if (s.run_mode == RunMode::Demo || s.run_mode == RunMode::NoDevice) return false;
    if (s.run_mode == RunMode::Playback && !panel_.close_playback) return false;

    const Torv before = s;
    view_width_ = view_width;
    act([&] {
        if (s.run_mode != RunMode::Auto) panel_.press_run_button(RunMode::Auto, view_width_);
    });
    if (s.run_mode != RunMode::Auto) return false;
    saved_ = before;
    has_undo_ = true;
    state_ = AutosetState::Running;
    phase_ = Phase::Ranges;
    ticks_ = rounds_ = sweep_index_ = retargets_ = 0;
    trigger_channel_ = -1;
    frequency_hz_ = 0;
    periodic_ = {};
    most_sensitive_ = {static_cast<int>(kVoltDivChoices.size()) - 1, static_cast<int>(kVoltDivChoices.size()) - 1};
    result_ = {};
    act([&] {
        for (int ch = 0; ch < 2; ++ch) {
            panel_.set_position(ch, 0);
            // A grounded input shows nothing; AC is the user's choice for a signal and stays.
            if ((ch == 0 ? s.a_coupling : s.b_coupling) == kCouplingGND) panel_.set_coupling(ch, kCouplingDC);
            panel_.set_volt_div(ch, kVoltDivChoices.front());
        }
        panel_.set_trigger_source(0);
        panel_.set_trigger_edge(kTriggerEdgeRising);
        panel_.set_trigger_level(0);
        set_time_base(kScanTimeBase);
    });
    begin_wait();
    return true;
}

void Autoset::cancel() {
    if (running()) finish(AutosetState::Cancelled);
}

void Autoset::finish(AutosetState state) {
    state_ = state;
    noticed_ = Change::None;
}

double Autoset::progress() const {
    switch (state_) {
    case AutosetState::Done: return 1.0;
    case AutosetState::Running: break;
    default: return 0.0;
    }
    switch (phase_) {
    case Phase::Ranges: return 0.05 + 0.03 * rounds_;
    case Phase::Sweep: return 0.3 + 0.1 * sweep_index_;
    case Phase::Verify: return 0.75;
    case Phase::Final: return std::min(0.97, 0.85 + 0.03 * rounds_);
    }
    return 0.0;
}

// ---- waiting for a frame

void Autoset::begin_wait() {
    // A new range, coupling, time base or run mode restarts the instrument and the engine drops
    // what it queued before; after a position or trigger change alone the next tick may still
    // read such frames, so they are skipped.
    const bool restarted = touches(noticed_, Change::Range | Change::Coupling | Change::TimeBase | Change::RunMode);
    noticed_ = Change::None;
    consumed_ = scope_.frames_completed();
    min_tick_ = restarted ? 0 : ticks_ + 1;
    const Torv& s = scope_.context().current_settings;
    const int span = trigger_span(s.time_base, scope_.context().device_model);
    const double record_s =
        (streamed(s.time_base) ? span : kMaxPacketLength / 2) * 10.0 * s.time_per_div_ms * 1e-3 / std::max(span, 1);
    deadline_ = ticks_ + static_cast<int>(std::ceil((record_s + kFrameSlackSeconds) / kTickSeconds));
}

bool Autoset::fresh_frame() {
    if (scope_.frames_completed() <= consumed_) return false;
    const ScopeContext& ctx = scope_.context();
    const Torv& f = ctx.frame_settings;
    const Torv& s = ctx.current_settings;
    if (f.time_base != s.time_base || f.a_volt_div != s.a_volt_div || f.b_volt_div != s.b_volt_div) return false;
    const Sample* samples = scope_.frame_samples();
    return samples && scope_.frame_length() == scope_.frame_count() && scope_.frame_length() > 0 &&
           samples[0] != kEndOfData;
}

void Autoset::tick() {
    if (!running()) return;
    ++ticks_;
    if (scope_.logic_mode || scope_.context().current_settings.run_mode != RunMode::Auto) {
        finish(AutosetState::Cancelled);
        return;
    }
    if (ticks_ <= min_tick_) {
        consumed_ = scope_.frames_completed();
        return;
    }
    if (!fresh_frame()) {
        if (ticks_ > deadline_ || ticks_ > kMaxTicks) finish(AutosetState::Failed);
        return;
    }
    consumed_ = scope_.frames_completed();

    const ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.current_settings;
    pair_ms_ = 10.0 * s.time_per_div_ms / std::max(trigger_span(s.time_base, ctx.device_model), 1);
    const uint32_t pairs = scope_.frame_length() / 2;
    for (int ch = 0; ch < 2; ++ch) {
        const int zero = 127 - (ch == 0 ? s.a_position : s.b_position);
        traces_[static_cast<std::size_t>(ch)] = read_trace(scope_.frame_samples(), pairs, ch, zero);
    }
    judge();
}

Autoset::Trace Autoset::read_trace(const Sample* samples, uint32_t pairs, int ch, int zero) {
    Trace t;
    std::array<uint32_t, 256> histogram{};
    const auto c = static_cast<uint32_t>(ch);
    uint32_t n = 0;
    for (; n < pairs && samples[2 * n] < kEndOfData && samples[2 * n + 1] < kEndOfData; ++n)
        ++histogram[samples[2 * n + c]];
    if (n == 0) return t;
    // Codes grow as the input falls: the lowest code is the highest level.
    int top_code = 0, bottom_code = 255;
    while (histogram[static_cast<std::size_t>(top_code)] == 0) ++top_code;
    while (histogram[static_cast<std::size_t>(bottom_code)] == 0) --bottom_code;
    t.highest = zero - top_code;
    t.lowest = zero - bottom_code;
    t.clipped = histogram[0] > 0 || histogram[255] > 0;
    const auto outer = static_cast<uint32_t>(n * kOuterShare);
    uint32_t seen = 0;
    int code = top_code;
    for (; (seen += histogram[static_cast<std::size_t>(code)]) <= outer; ++code) {}
    t.high = zero - code;
    seen = 0;
    for (code = bottom_code; (seen += histogram[static_cast<std::size_t>(code)]) <= outer; --code) {}
    t.low = zero - code;
    if (t.high - t.low < kEdgeSwing) return t;

    // Rising edges through a band of a third of the swing about its middle.
    const double middle = (t.high + t.low) * 0.5;
    const double band = (t.high - t.low) / 6.0;
    int state = -1;
    int shortest = std::numeric_limits<int>::max(), longest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int d = zero - samples[2 * i + c];
        if (d < middle - band) {
            state = 0;
        } else if (d > middle + band) {
            if (state == 0) {
                const int at = static_cast<int>(i);
                if (t.rises > 0) {
                    shortest = std::min(shortest, at - t.last_rise);
                    longest = std::max(longest, at - t.last_rise);
                } else {
                    t.first_rise = at;
                }
                t.last_rise = at;
                ++t.rises;
            }
            state = 1;
        }
    }
    if (t.rises >= 3) {
        const double mean = double(t.last_rise - t.first_rise) / (t.rises - 1);
        t.regular = longest - shortest <= std::max(2.0, 0.15 * mean);
    }
    return t;
}

// ---- the phases

void Autoset::judge() {
    // A step either changed something (and waits for a frame of it) or hands this frame on.
    for (int step = 0; step < 8 && running(); ++step) {
        Step next = Step::Next;
        switch (phase_) {
        case Phase::Ranges: next = ranges(); break;
        case Phase::Sweep: next = sweep(); break;
        case Phase::Verify: next = verify(); break;
        case Phase::Final: next = final_ranges(); break;
        }
        if (next == Step::Wait) {
            begin_wait();
            return;
        }
    }
}

bool Autoset::refit(std::array<bool, 2> channels, bool allow_down) {
    if (rounds_ >= kMaxRangeRounds) return false;
    bool changed = false;
    act([&] {
        for (int ch = 0; ch < 2; ++ch)
            if (channels[static_cast<std::size_t>(ch)]) changed = set_range(ch, fit_range(ch, allow_down)) || changed;
    });
    if (changed) ++rounds_;
    return changed;
}

Autoset::Step Autoset::ranges() {
    if (refit({true, true}, true)) return Step::Wait;
    // The sweep's frames come at once with the trigger in the larger trace.
    act([&] { set_trigger(larger_channel({true, true})); });
    phase_ = Phase::Sweep;
    sweep_index_ = 0;
    rounds_ = 0;
    return Step::Next;
}

Autoset::Step Autoset::sweep() {
    // A clipped range is left (its edges are not to be trusted); smaller ones wait for the end.
    if (refit({traces_[0].clipped, traces_[1].clipped}, false)) return Step::Wait;
    for (std::size_t ch = 0; ch < 2; ++ch) periodic_[ch] = traces_[ch].rises >= 3 && traces_[ch].regular;
    if (periodic_[0] || periodic_[1]) {
        sweep_traces_ = traces_;
        sweep_pair_ms_ = pair_ms_;
        trigger_channel_ = larger_channel(periodic_);
        frequency_hz_ = frequency_of(traces_[static_cast<std::size_t>(trigger_channel_)], pair_ms_);
        phase_ = Phase::Verify;
        rounds_ = 0;
        bool moved = false;
        act([&] { moved = set_time_base(target_time_base(frequency_hz_, true)); });
        return moved ? Step::Wait : Step::Next;
    }
    if (++sweep_index_ < static_cast<int>(kSweep.size())) {
        act([&] { set_time_base(kSweep[static_cast<std::size_t>(sweep_index_)]); });
        return Step::Wait;
    }
    // Nothing periodic: a level or noise, shown at 1 ms/div.
    phase_ = Phase::Final;
    rounds_ = 0;
    bool moved = false;
    act([&] { moved = set_time_base(kScanTimeBase); });
    return moved ? Step::Wait : Step::Next;
}

Autoset::Step Autoset::verify() {
    const Trace& t = traces_[static_cast<std::size_t>(trigger_channel_)];
    if (refit({trigger_channel_ == 0 && t.clipped, trigger_channel_ == 1 && t.clipped}, false)) return Step::Wait;
    // The record at the new time base measures the frequency better (or, for a signal the first
    // one aliased, at all); a time base already showing 2 to 5 periods stays.
    if (t.rises >= 2) {
        frequency_hz_ = frequency_of(t, pair_ms_);
        const int target = target_time_base(frequency_hz_, true);
        if (retargets_ < kMaxRetargets && target != scope_.context().current_settings.time_base) {
            ++retargets_;
            act([&] { set_time_base(target); });
            return Step::Wait;
        }
    }
    phase_ = Phase::Final;
    rounds_ = 0;
    return Step::Next;
}

Autoset::Step Autoset::final_ranges() {
    if (refit({true, true}, true)) return Step::Wait;

    const ScopeContext& ctx = scope_.context();
    const Torv& s = ctx.current_settings;
    const int source = trigger_channel_ >= 0 ? trigger_channel_ : larger_channel({false, false});
    act([&] {
        set_trigger(source);
        panel_.place_trigger(50.0);
    });

    result_ = {};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const Trace& t = traces_[ch];
        AutosetChannel& c = result_.channels[ch];
        const double vpd = ch == 0 ? s.a_volts_per_div : s.b_volts_per_div;
        c.volt_div = ch == 0 ? s.a_volt_div : s.b_volt_div;
        c.clipped = t.clipped;
        c.low_v = counts_to_volts(t.low, vpd, ctx.counts_per_div);
        c.high_v = counts_to_volts(t.high, vpd, ctx.counts_per_div);
        if (periodic_[ch] || (t.rises >= 3 && t.regular)) {
            c.found = SignalFound::Periodic;
            // The other channel's signal may be too slow for the time base chosen: then the
            // frame the sweep found it in says.
            c.frequency_hz = frequency_of(t, pair_ms_);
            if (c.frequency_hz == 0 && periodic_[ch])
                c.frequency_hz = frequency_of(sweep_traces_[ch], sweep_pair_ms_);
        } else if (dc_level(t)) {
            c.found = SignalFound::Dc;
        }
    }
    result_.time_base = s.time_base;
    result_.trigger_source = s.trigger_source;
    result_.trigger_level = s.trigger_level;
    result_.trigger_level_v = s.trigger_level_volts;
    result_.periodic = trigger_channel_ >= 0;
    if (result_.periodic) {
        const double measured = result_.channels[static_cast<std::size_t>(source)].frequency_hz;
        result_.frequency_hz = measured > 0 ? measured : frequency_hz_;
    }
    finish(AutosetState::Done);
    return Step::Next;
}

// ---- decisions

int Autoset::fit_range(int ch, bool allow_down) {
    const Torv& s = scope_.context().current_settings;
    const int current = ch == 0 ? s.a_volt_div : s.b_volt_div;
    const int at = choice_position(current);
    const Trace& t = traces_[static_cast<std::size_t>(ch)];
    int& limit = most_sensitive_[static_cast<std::size_t>(ch)];
    if (t.clipped) {
        // A clipped code forbids this range and every smaller one.
        limit = std::max(0, std::min(limit, at - 1));
        return kVoltDivChoices[static_cast<std::size_t>(std::max(0, at - 1))];
    }
    const double high = t.highest + kMargin;
    const double low = t.lowest - kMargin;
    const double extent = std::max(std::abs(high), std::abs(low));
    const double swing = high - low;
    const double vpd = volts_per_div(current);
    for (int k = allow_down ? limit : at; k >= 0; --k) {
        const double scale = vpd / volts_per_div(kVoltDivChoices[static_cast<std::size_t>(k)]);
        if (extent * scale <= kExtentLimit && swing * scale <= kSwingLimit)
            return kVoltDivChoices[static_cast<std::size_t>(k)];
    }
    return kVoltDivChoices.front();
}

bool Autoset::set_range(int ch, int index) {
    const Torv& s = scope_.context().current_settings;
    if ((ch == 0 ? s.a_volt_div : s.b_volt_div) == index) return false;
    panel_.set_volt_div(ch, index);
    return true;
}

bool Autoset::set_time_base(int index) { return panel_.set_time_base(index, view_width_); }

void Autoset::set_trigger(int ch) {
    const Trace& t = traces_[static_cast<std::size_t>(ch)];
    const Torv& s = scope_.context().current_settings;
    // The level is counted from the trace's zero, which the position moves.
    const int position = ch == 0 ? s.a_position : s.b_position;
    panel_.set_trigger_source(ch);
    panel_.set_trigger_edge(kTriggerEdgeRising);
    panel_.set_trigger_level(static_cast<int>(std::lround((t.high + t.low) * 0.5)) + position);
}

double Autoset::frequency_of(const Trace& t, double pair_ms) {
    const double span_ms = (t.last_rise - t.first_rise) * pair_ms;
    return t.rises >= 2 && span_ms > 0 ? (t.rises - 1) / (span_ms * 1e-3) : 0.0;
}

int Autoset::target_time_base(double frequency_hz, bool keep_current) const {
    const ScopeContext& ctx = scope_.context();
    const int current = ctx.current_settings.time_base;
    const auto periods = [&](int tb) { return frequency_hz * 10.0 * time_per_div_ms(tb) * 1e-3; };
    if (keep_current) {
        const double p = periods(current);
        if (p >= kFewestPeriods * (1 - kKeepTolerance) && p <= kMostPeriods * (1 + kKeepTolerance)) return current;
    }
    // The one nearest the middle of 2..5 on a log scale (with 1-2-5 steps it lies within them),
    // else the nearest the model offers.
    const double middle = std::sqrt(kFewestPeriods * kMostPeriods);
    int best = current;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int tb = 0; tb < kTimeBases; ++tb) {
        if (!time_base_offered(tb, ctx.device_model)) continue;
        const double distance = std::abs(std::log(periods(tb) / middle));
        if (distance < best_distance) {
            best_distance = distance;
            best = tb;
        }
    }
    return best;
}

// The channel whose trace is larger in volts: its swing among the periodic ones, else (neither
// periodic) the level of a dc input. A when neither has one, or they tie.
int Autoset::larger_channel(const std::array<bool, 2>& among) const {
    const Torv& s = scope_.context().current_settings;
    const bool by_swing = among[0] || among[1];
    double size[2];
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const Trace& t = traces_[ch];
        double counts = -1.0;
        if (by_swing && among[ch]) counts = t.high - t.low;
        else if (!by_swing && dc_level(t)) counts = std::abs(t.high + t.low) * 0.5;
        size[ch] = counts * volts_per_div(ch == 0 ? s.a_volt_div : s.b_volt_div);
    }
    return size[1] > size[0] ? 1 : 0;
}

// ---- undo

bool Autoset::undo(int view_width) {
    if (!can_undo()) return false;
    has_undo_ = false;
    const Torv s = saved_;
    for (int ch = 0; ch < 2; ++ch) {
        panel_.set_coupling(ch, ch == 0 ? s.a_coupling : s.b_coupling);
        panel_.set_volt_div(ch, ch == 0 ? s.a_volt_div : s.b_volt_div);
        panel_.set_position(ch, ch == 0 ? s.a_position : s.b_position);
    }
    panel_.set_trigger_source(s.trigger_source);
    panel_.set_trigger_edge(s.trigger_edge);
    panel_.set_trigger_level(s.trigger_level);
    panel_.set_time_base(s.time_base, view_width);
    // Last, so Hold stops and Single arms with the settings in place; a playback is not reopened.
    const RunMode m = s.run_mode;
    if (m == RunMode::Hold || m == RunMode::Auto || m == RunMode::Normal || m == RunMode::Single)
        if (m != scope_.context().current_settings.run_mode) panel_.press_run_button(m, view_width);
    panel_.place_trigger(s.trigger_x_percent);
    return true;
}

} // namespace orv::panel
