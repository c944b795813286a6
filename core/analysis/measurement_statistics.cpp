// SPDX-License-Identifier: MIT
#include "core/analysis/measurement_statistics.h"

#include <algorithm>

#include "core/scope/tables.h"

namespace orv {
namespace {

// Indexed by the StatQuantity value, so the order must follow the enum; stat_quantity_name and
// parse_stat_item both read it by that index.
constexpr std::array<std::string_view, kStatQuantities> kQuantityNames{
    "VAVG", "VRMS", "VMAX", "VMIN", "VPP", "FREQ", "PERIOD", "PWIDTH", "DUTY"};
// Units in the same order as the names: five voltages, then hertz, seconds, seconds and percent.
constexpr std::array<std::string_view, kStatQuantities> kQuantityUnits{"V", "V", "V", "V", "V", "Hz", "s", "s", "%"};

// Only ASCII a to z are raised; every other byte passes unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The size check comes first because std::equal with three iterators reads as many characters of
// upper_name as text holds. Only text is folded, so upper_name must already be upper case.
bool equal_upper(std::string_view text, std::string_view upper_name) {
    return text.size() == upper_name.size() &&
           std::equal(text.begin(), text.end(), upper_name.begin(), [](char a, char b) { return upper(a) == b; });
}

// Edges of one direction: how many, the first and the last (in pairs, fractional).
struct Edges {
    int count = 0;
    double first = 0.0;
    double last = 0.0;
    // The first call fixes first and every call moves last, so with a single edge first and last
    // are equal.
    void add(double at) {
        if (count++ == 0) first = at;
        last = at;
    }
    // Needs a count of two or more, which measure_pulses checks before calling. Edges at 10.5,
    // 30.5 and 50.5 give (50.5 - 10.5) / 2 = 20 pairs.
    double mean_distance() const { return (last - first) / (count - 1); }
};

} // namespace

std::string_view stat_quantity_name(StatQuantity q) { return kQuantityNames[static_cast<std::size_t>(q)]; }

// item must lie in 0..17; only its quantity picks the unit, so both channels share units.
std::string_view stat_unit(int item) { return kQuantityUnits[static_cast<std::size_t>(stat_quantity(item))]; }

std::string stat_item_name(int item) {
    // Channel 0 is written as A and any other channel number as B.
    std::string s(stat_channel(item) == 0 ? "A:" : "B:");
    s += stat_quantity_name(stat_quantity(item));
    return s;
}

// The prefix must be a letter, a colon and at least one more character, and the rest must match a
// whole name in either case. For example, "b:pwidth" gives channel 1, quantity 7 and item 9 + 7 =
// 16.
std::optional<int> parse_stat_item(std::string_view text) {
    if (text.size() < 3 || text[1] != ':') return std::nullopt;
    const char ch = upper(text[0]);
    if (ch != 'A' && ch != 'B') return std::nullopt;
    for (int q = 0; q < kStatQuantities; ++q)
        if (equal_upper(text.substr(2), kQuantityNames[static_cast<std::size_t>(q)]))
            return stat_item(ch == 'A' ? 0 : 1, static_cast<StatQuantity>(q));
    return std::nullopt;
}

PulseReadings measure_pulses(std::span<const MeasureSample> samples, const MeasureResult& result, int channel,
                             const MeasureFrame& frame, std::span<const float> exact) {
    PulseReadings p;
    // Without a measured window every reading stays kNoValue.
    if (!result.measured) return p;
    const ChannelReadings& r = result.channel[static_cast<std::size_t>(channel)];
    const int span = trigger_span(frame.time_base, frame.device_model);
    // All three readings stay empty on a swing of two counts or less, a time per division that is
    // not positive (NaN fails the test too), or no trigger span.
    if (r.pp <= 2.0 || !(frame.time_per_div_ms > 0.0) || span <= 0) return p;
    // Ten divisions cover span pairs: at 1 ms/div and a span of 500, one pair is 1e-3 * 10 / 500 =
    // 2e-5 s.
    const double seconds_per_pair = frame.time_per_div_ms * 1e-3 * 10.0 / span;

    // Levels above the channel's zero, as the measurements read them.
    const auto pairs = static_cast<uint32_t>(std::min<std::size_t>(result.window / 2, samples.size() / 2));
    const double position = channel == 0 ? frame.a_position : frame.b_position;
    // An exact span shorter than the window is dropped, so every level then comes from the codes.
    if (exact.size() < 2 * static_cast<std::size_t>(pairs)) exact = {};
    const auto level = [&](uint32_t i) {
        // Samples interleave A and B, so this channel's pair i sits at 2 * i + channel. The level
        // uses the same 127 - code - position scale as ChannelReadings, which lets r.max and r.min
        // set the thresholds.
        const std::size_t k = 2 * i + static_cast<uint32_t>(channel);
        return 127.0 - (exact.empty() ? double(samples[k]) : double(exact[k])) - position;
    };
    const double mid = (r.max + r.min) / 2.0;
    const double high = mid + r.hysteresis / 2.0;
    // With max 50 and min -10 the middle is 20; a hysteresis of 20 puts high at 30 and low at 10.
    const double low = mid - r.hysteresis / 2.0;

    // A first level inside the band starts Unknown. The first exit from it only sets the state and
    // counts no edge, since no crossing from a known state has been seen.
    enum { Unknown, Low, High } state = Unknown;
    double crossing = 0.0; // the last crossing of the middle towards the other state
    double rise = 0.0;
    bool rose = false; // a rising edge since the last falling one
    Edges rising, falling;
    double width_sum = 0.0;
    int widths = 0;
    double previous = pairs ? level(0) : 0.0;
    if (previous >= high) state = High;
    else if (previous <= low) state = Low;
    for (uint32_t i = 1; i < pairs; ++i) {
        const double d = level(i);
        if ((state == Low && previous < mid && d >= mid) || (state == High && previous >= mid && d < mid))
            crossing = (i - 1) + (mid - previous) / (d - previous);
        if (state != High && d >= high) {
            if (state == Low) {
                // The edge is confirmed only when the level reaches the high threshold, and is
                // placed at the last middle crossing.
                rising.add(crossing);
                rise = crossing;
                rose = true;
            }
            state = High;
        } else if (state != Low && d <= low) {
            if (state == High) {
                falling.add(crossing);
                // Only a high pulse that began with a rising edge inside the window is measured,
                // so a trace already high at the start adds no width.
                if (rose) {
                    width_sum += crossing - rise;
                    ++widths;
                }
                rose = false;
            }
            state = Low;
        }
        previous = d;
    }

    // The direction with more edges gives the period; on a tie the rising edges do.
    const Edges& edges = falling.count > rising.count ? falling : rising;
    if (edges.count >= 2) p.period_s = edges.mean_distance() * seconds_per_pair;
    if (widths > 0) p.positive_width_s = width_sum / widths * seconds_per_pair;
    if (has_value(p.period_s) && has_value(p.positive_width_s))
        p.duty_percent = 100.0 * p.positive_width_s / p.period_s;
    return p;
}

void statistics_values(std::span<const MeasureSample> samples, const MeasureResult& result, const MeasureFrame& frame,
                       StatValues& out, std::span<const float> exact) {
    // Filled first so an unmeasured frame, or a quantity a channel has no value for, leaves
    // kNoValue.
    out.fill(kNoValue);
    if (!result.measured) return;
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelReadings& r = result.channel[static_cast<std::size_t>(ch)];
        const double vpd = ch == 0 ? frame.a_volts_per_div : frame.b_volts_per_div;
        // Writes item channel * 9 + quantity, the order StatValues and MeasurementStatistics
        // share.
        const auto set = [&](StatQuantity q, double v) { out[static_cast<std::size_t>(stat_item(ch, q))] = v; };
        const auto volts = [&](double counts) { return measure_volts(counts, vpd, frame.counts_per_div); };
        set(StatQuantity::Vavg, volts(r.avg));
        set(StatQuantity::Vrms, volts(r.rms));
        set(StatQuantity::Vmax, volts(r.max));
        set(StatQuantity::Vmin, volts(r.min));
        set(StatQuantity::Vpp, volts(r.pp));
        set(StatQuantity::Freq, r.frequency_valid() ? r.frequency_khz * 1000.0 : kNoValue);
        // Each channel runs its own pulse pass over the same samples. The frequency set just
        // before comes from measure_frame's edge count, with kHz times 1000 giving hertz.
        const PulseReadings p = measure_pulses(samples, result, ch, frame, exact);
        set(StatQuantity::Period, p.period_s);
        set(StatQuantity::PositiveWidth, p.positive_width_s);
        set(StatQuantity::Duty, p.duty_percent);
    }
}

void RunningStatistics::add(double value) {
    // The current value follows every frame, an empty one included; only a real value is counted.
    current_ = value;
    if (!has_value(value)) return;
    if (count_ == 0) {
        // The first counted value seeds min, max and the shift, so every later value is taken
        // relative to it.
        min_ = max_ = shift_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
    ++count_;
    // About the first value: the running mean stays small, so its updates keep their digits.
    const double x = value - shift_;
    // Worked example of the shifted update: for 1e9 + 1 then 1e9 - 1 the shift is 1e9 + 1 and x
    // runs 0 then -2. mean_ goes 0 then -1 and m2_ reaches 2, so mean() is 1e9 and sigma() is
    // sqrt(2 / 2) = 1.
    const double delta = x - mean_;
    mean_ += delta / static_cast<double>(count_);
    // The second factor uses the mean already updated, as Welford's update requires.
    m2_ += delta * (x - mean_);
}

void MeasurementStatistics::add_frame(const StatValues& values) {
    // Each value goes to the item of the same index, so values must be in stat_item order.
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i].add(values[i]);
}

void MeasurementStatistics::reset() {
    for (RunningStatistics& s : items_) s.reset();
}

// Resets only the nine items of the given channel; the other channel keeps its figures.
void MeasurementStatistics::reset_channel(int channel) {
    for (int q = 0; q < kStatQuantities; ++q)
        items_[static_cast<std::size_t>(stat_item(channel, static_cast<StatQuantity>(q)))].reset();
}

} // namespace orv
