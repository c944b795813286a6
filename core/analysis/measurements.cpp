// SPDX-License-Identifier: MIT
#include "core/analysis/measurements.h"

#include <algorithm>
#include <cmath>

#include "core/scope/tables.h"

namespace orv {

// Indexed by MeasureItem, so measure_frame's texts line up with selection indices. Each name ends
// in '=' and the text adds a space and the reading.
const std::array<std::string_view, kMeasureTexts> kMeasureNames{
    "A: Vavg=", "A: Vrms=", "A: Vmax=", "A: Vmin=", "A: Vpp=", "A: Freq=",
    "B: Vavg=", "B: Vrms=", "B: Vmax=", "B: Vmin=", "B: Vpp=", "B: Freq=",
};

namespace {

// Six blanks, the text of a label that shows no measurement.
constexpr std::string_view kHiddenLabel = "      ";
// Tracking clamps a channel's position to -126..126.
constexpr int kPositionLimit = 126;

// The window is the filled count, limited to kMeasureWindowMax and to samples. With frame_length
// 20 and the end-of-data code at index 12, the loop stops at pair 6 and the window is 12.
uint32_t window_of(std::span<const MeasureSample> samples, uint32_t frame_length) {
    uint32_t f = std::min<uint32_t>(frame_length, kMeasureWindowMax);
    f = std::min<uint32_t>(f, static_cast<uint32_t>(samples.size()));
    // End-of-data ends every measuring loop: a partly filled record must not measure the empty
    // positions as code 256.
    uint32_t pairs = 0;
    while (pairs < f / 2 && samples[2 * pairs] < kMeasureEndOfData &&
           samples[2 * pairs + 1] < kMeasureEndOfData) {
        ++pairs;
    }
    // An odd filled count of 11 still holds five whole pairs and is measured; only a window cut
    // short by the end of data counts as its pairs.
    return pairs == f / 2 ? f : pairs * 2;
}

// The value of entry i: the exact mean of an averaged frame, else the code.
struct Values {
    std::span<const MeasureSample> codes;
    std::span<const float> exact;
    // exact is used only for indices it covers; measure_frame passes it empty unless it spans the
    // whole window.
    double operator[](std::size_t i) const { return i < exact.size() ? exact[i] : codes[i]; }
};

void statistics(const Values& samples, uint32_t pairs, int ch, int position, ChannelReadings& r) {
    // Starts outside any level the scale can reach, so the first sample sets both.
    double max = -255.0;
    double min = 255.0;
    double sum = 0.0;
    double sum_sq = 0.0;
    bool clipped = false;
    for (uint32_t i = 0; i < pairs; ++i) {
        const double code = samples[2 * i + ch];
        const int raw = samples.codes[2 * i + ch];
        // Clipping is judged on the raw code, so an averaged frame still reports a code of 0 or
        // 255 even when its readings come from exact.
        clipped |= raw == 0 || raw == 255;
        // A lower code is a higher level: 127 - code - position gives counts above the channel's
        // zero, as ChannelReadings expects.
        const double d = 127.0 - code - position;
        max = std::max(max, d);
        min = std::min(min, d);
        sum += d;
        sum_sq += d * d;
    }
    r.clipped = clipped;
    r.max = max;
    r.min = min;
    // measure_frame calls this only for a window of more than ten values, so pairs is at least
    // five and never zero.
    r.avg = sum / pairs;
    r.rms = std::sqrt(sum_sq / pairs);
    r.swing = max - min;
    // Large swings get a third as hysteresis and smaller ones a quarter: a swing of 60 gives 20, a
    // swing of 20 gives 5.
    r.hysteresis = r.swing > 30.0 ? r.swing * (1.0 / 3.0) : r.swing * 0.25;
    // Above three counts one count is taken off: a swing of 10 reads 9, while a swing of 3 stays
    // 3.
    r.pp = r.swing > 3.0 ? r.swing - 1.0 : r.swing;
}

void count_edges(const Values& samples, uint32_t pairs, int ch, int position, ChannelReadings& r) {
    // The mean level is turned back into a code, since this loop compares values on the code
    // scale: a level d is the code 127 - d - position.
    const double mid = 127.0 - r.avg - position;
    // Below mid is state 0 and above is 1. A value equal to mid keeps the previous state, so
    // sitting on the middle is no edge.
    auto state_of = [mid](double code, int previous) { return code < mid ? 0 : (code > mid ? 1 : previous); };
    // The channel's first sample sets the start state; equal to mid, it counts as 0.
    int state = state_of(samples[static_cast<std::size_t>(ch)], 0);
    double largest = 0;
    double smallest = 255;
    r.edges = 0;
    r.glitches = 0;
    r.first_edge = 0;
    r.last_edge = 0;
    for (uint32_t i = 1; i < pairs; ++i) {
        const double code = samples[2 * i + ch];
        const int next = state_of(code, state);
        // The crossing sample belongs to the swing it completes; leaving it out would make every
        // edge of a clean square wave (flat between crossings) look like a glitch.
        largest = std::max(largest, code);
        smallest = std::min(smallest, code);
        // Every change of state is an edge. The first only marks where counting starts. A later
        // edge whose code range since the previous one is under the hysteresis counts as a glitch.
        if (next != state) {
            ++r.edges;
            r.last_edge = static_cast<int>(i);
            if (r.edges == 1) {
                r.first_edge = static_cast<int>(i);
                r.glitches = 0;
            } else if (largest - smallest < r.hysteresis) {
                ++r.glitches;
            }
            // The range restarts from the far ends, so the next one covers only samples since this
            // edge.
            largest = 0;
            smallest = 255;
        }
        state = next;
    }
    // Each two real edges make a period, less a half: 5 edges with 1 glitch give 4 * 0.5 - 0.5 =
    // 1.5, and no edges give -0.5.
    r.periods = (r.edges - r.glitches) * 0.5 - 0.5;
}

void frequency(const MeasureFrame& frame, ChannelReadings& r) {
    // Starts at the no-frequency marker, so every early return leaves the frequency invalid.
    r.frequency_khz = kNoFrequency;
    const int span = trigger_span(frame.time_base, frame.device_model);
    const int distance = r.last_edge - r.first_edge;
    // Needs two real edges (0.5 periods or more) and a swing above two counts. The mean must also
    // lie within 40 percent of pp from the middle of max and min; a signal whose mean sits further
    // off centre gives no frequency.
    if (r.periods < 0.5 || r.pp <= 2.0 || std::fabs((r.max + r.min) / 2.0 - r.avg) >= r.pp * 0.4) return;
    if (!(frame.time_per_div_ms > 0.0) || distance <= 0 || span <= 0) return;
    // distance pairs last distance * 10 * ms/div / span ms and hold periods cycles. For example,
    // span 500 and 2 periods over 100 pairs at 1 ms/div give 500 * 2 * 0.1 / 100 = 1 kHz.
    r.frequency_khz = span * r.periods * 0.1 / (distance * frame.time_per_div_ms);
}

void volts_text(ReadoutText& t, std::string_view name, double counts, double volts_per_div,
                double counts_per_div) {
    // At one volt and above the reading shows three decimals in V, below that one decimal in mV:
    // 0.25 V reads 250.0 mV.
    const double v = measure_volts(counts, volts_per_div, counts_per_div);
    t.clear();
    t.append(name).append(" ");
    if (std::fabs(v) >= 1.0) t.append_fixed(v, 3).append(" V");
    else t.append_fixed(v * 1000.0, 1).append(" mV");
}

void frequency_text(ReadoutText& t, std::string_view name, double f) {
    t.clear();
    t.append(name).append(" ");
    if (f >= 1000.0) t.append_fixed(f * 0.001, 3).append(" MHz");
    else if (f >= 1.0) t.append_fixed(f, 3).append(" kHz");
    else if (f > 0.00001) t.append_fixed(f * 1000.0, 3).append(" Hz");
    else t.append("-- Hz");
}

// Position of a time base from fastest (0 = 20 ns/div) to slowest (23 = 1 s/div).
int speed_rank(int time_base) { return time_base >= 17 ? time_base - 17 : time_base + 7; }

// An invalid time base never steps. Slower is allowed until kSlowestTimeBase; faster only while
// the rank stays above that of the model's entry in kTimeBaseAfterSlowest.
bool may_step(int time_base, int direction, int device_model) {
    if (!valid_time_base(time_base)) return false;
    if (direction > 0) return time_base != kSlowestTimeBase;
    const int fastest = kTimeBaseAfterSlowest[static_cast<std::size_t>(bounded_model(device_model))];
    return speed_rank(time_base) > speed_rank(fastest);
}

} // namespace

// Copies the settings one pass reads into a MeasureFrame, along with the model and the counts per
// division.
MeasureFrame measure_frame_from(const Torv& s, int device_model, double counts_per_div) {
    MeasureFrame f;
    f.a_volts_per_div = s.a_volts_per_div;
    f.b_volts_per_div = s.b_volts_per_div;
    f.a_position = s.a_position;
    f.b_position = s.b_position;
    f.time_base = s.time_base;
    f.time_per_div_ms = s.time_per_div_ms;
    f.device_model = device_model;
    f.counts_per_div = counts_per_div;
    return f;
}

void measure_frame(std::span<const MeasureSample> samples, uint32_t frame_length,
                   const MeasureFrame& frame, MeasureResult& out, std::span<const float> exact) {
    out.window = window_of(samples, frame_length);
    // A window of ten values or fewer is not measured.
    out.measured = out.window > kMeasureMinWindow;
    if (!out.measured) {
        // An unmeasured frame clears every reading and writes each name followed by " ?".
        out.channel = {};
        for (int i = 0; i < kMeasureTexts; ++i) {
            out.texts[static_cast<std::size_t>(i)].clear();
            out.texts[static_cast<std::size_t>(i)].append(kMeasureNames[static_cast<std::size_t>(i)]).append(" ?");
        }
        return;
    }

    const uint32_t pairs = out.window / 2;
    // exact is taken only when it covers the window; a shorter one is dropped and the codes are
    // read.
    const Values values{samples, exact.size() >= out.window ? exact : std::span<const float>{}};
    const int positions[2] = {frame.a_position, frame.b_position};
    const double volts_per_div[2] = {frame.a_volts_per_div, frame.b_volts_per_div};
    for (int ch = 0; ch < 2; ++ch) {
        ChannelReadings& r = out.channel[static_cast<std::size_t>(ch)];
        // Order matters: statistics sets avg, max, min, pp and hysteresis, which count_edges and
        // frequency read.
        statistics(values, pairs, ch, positions[ch], r);
        count_edges(values, pairs, ch, positions[ch], r);
        frequency(frame, r);

        // A's texts sit at 0..5 and B's at 6..11. The first five are voltages in the order of
        // readings, the sixth the frequency.
        const std::size_t base = ch == 0 ? kAVavg : kBVavg;
        const double readings[5] = {r.avg, r.rms, r.max, r.min, r.pp};
        for (std::size_t k = 0; k < 5; ++k) {
            volts_text(out.texts[base + k], kMeasureNames[base + k], readings[k], volts_per_div[ch],
                       frame.counts_per_div);
        }
        frequency_text(out.texts[base + 5], kMeasureNames[base + 5], r.frequency_khz);
    }
}

bool measure_item_clipped(const MeasureResult& result, int selection_index) {
    if (!result.measured || selection_index < 0 || selection_index >= kMeasureTexts) return false;
    // Indices 0..5 are channel A and 6..11 channel B.
    return result.channel[selection_index < kBVavg ? 0u : 1u].clipped;
}

TrackingDecision decide_tracking(const MeasureResult& result, std::span<const MeasureSample> samples,
                                 const TrackingInput& in) {
    TrackingDecision d;
    // The default decision is inactive, so any early return leaves nothing to apply.
    if (!result.measured || in.mode == FrequencyTracking::None) return d;
    if (in.run_mode != RunMode::Auto && in.run_mode != RunMode::Normal && in.run_mode != RunMode::Single) {
        return d;
    }
    // A frame filled less than half way is not tracked.
    if (in.frame_length < in.frame_count / 2) return d;
    const int ch = in.mode == FrequencyTracking::ChannelA ? 0 : 1;
    const std::size_t second_pair = 2 + static_cast<std::size_t>(ch);
    // The tracked channel's value in the second pair must exist and hold data; otherwise tracking
    // stays inactive.
    if (second_pair >= samples.size() || samples[second_pair] == kMeasureEndOfData) return d;

    d.active = true;
    d.channel = ch;
    const ChannelReadings& r = result.channel[static_cast<std::size_t>(ch)];
    // Without a frequency the 1e-6 kHz marker reads as far too few periods: the time base steps
    // slower until a signal shows up, never past 1 s/div (may_step), so a time base that is too
    // fast for the signal is left.
    if (in.time_per_div_ms > 0.0) {
        // kHz times ms/div is periods per division, and the aim is 0.5..1.25. For example, 2 kHz
        // at 1 ms/div gives 2, which is above 1.25, so the time base takes one step faster.
        d.periods_per_div = r.frequency_khz * in.time_per_div_ms;
        if (d.periods_per_div < 0.5 && may_step(in.time_base, +1, in.device_model)) d.time_base_step = 1;
        else if (d.periods_per_div > 1.25 && may_step(in.time_base, -1, in.device_model)) d.time_base_step = -1;
    }
    // The code of the middle of max and min on the tracked channel. A dead band of 123..131 around
    // 127 leaves the position alone.
    const int middle = static_cast<int>(127.0 - (r.max + r.min) / 2.0 - in.position);
    // A third of the distance from 127 is corrected: middle 140 gives +4, and middle 120 gives -(7
    // / 3) = -2.
    if (middle > 131) d.position_delta = (middle - 127) / 3;
    else if (middle < 123) d.position_delta = -((127 - middle) / 3);
    return d;
}

bool apply_tracking(const TrackingDecision& decision, Torv& current, int device_model) {
    if (!decision.active) return false;
    bool changed = false;
    // CurrentSettings may have moved since the pass; the bounds are checked again on it.
    if (decision.time_base_step != 0 && may_step(current.time_base, decision.time_base_step, device_model)) {
        const uint8_t before = current.time_base;
        current.step_time_base(decision.time_base_step, device_model);
        // changed follows whether step_time_base really moved the time base.
        changed = current.time_base != before;
    }
    if (decision.position_delta != 0) {
        int16_t& position = decision.channel == 0 ? current.a_position : current.b_position;
        const auto next = static_cast<int16_t>(
            std::clamp(position + decision.position_delta, -kPositionLimit, kPositionLimit));
        changed = changed || next != position;
        position = next;
    }
    return changed;
}

std::string_view measure_label_text(const MeasureResult& result, int label, int selection_index,
                                    int measure_count) {
    // A label past measure_count, or an out-of-range label or index, shows six blanks.
    if (label < 0 || label >= measure_count || selection_index < 0 || selection_index >= kMeasureTexts) {
        return kHiddenLabel;
    }
    return result.texts[static_cast<std::size_t>(selection_index)].view();
}

std::string copy_current_measurement(std::string_view label_text) {
    std::string s(label_text);
    // Every blank becomes a tab, so name, value and unit become tab-separated fields.
    std::replace(s.begin(), s.end(), ' ', '\t');
    return s;
}

std::string copy_all_measurements(std::span<const std::string_view, kMeasureTexts> label_texts) {
    // The text starts with \r\n and each label is followed by one, so twelve labels give thirteen
    // line breaks.
    std::string s = "\r\n";
    for (std::string_view t : label_texts) {
        s += t;
        s += "\r\n";
    }
    std::replace(s.begin(), s.end(), ' ', '\t');
    return s;
}

} // namespace orv
