// SPDX-License-Identifier: MIT
// Measurement statistics: per item the current value and, since the last reset, the minimum,
// maximum, mean, standard deviation and count. The items are the panel's twelve (six per
// channel) and, per channel, the period, the positive pulse width and the duty cycle, which the
// panel does not offer but the statistics, the log and the remote port do.
//
// Values are in SI base units: volts, hertz, seconds; the duty cycle is in percent (0..100). A
// frame with no value for an item (no frequency without two edges, no pulse width without a
// whole high pulse) leaves the item's current value empty and is not counted for it.
//
// Nothing here allocates once constructed; the caller decides which frames are counted (the
// feeder counts each whole frame once, see core/panel/statistics_feeder.h).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/analysis/measurements.h"

namespace orv {

// What a frame reads for an item it has no value for.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
inline bool has_value(double v) { return !std::isnan(v); }

// The quantities of one channel; the first six in the panel's selection-index order.
enum class StatQuantity : int { Vavg = 0, Vrms, Vmax, Vmin, Vpp, Freq, Period, PositiveWidth, Duty };
inline constexpr int kStatQuantities = 9;
inline constexpr int kStatItems = 2 * kStatQuantities; // A's nine, then B's nine

constexpr int stat_item(int channel, StatQuantity q) { return channel * kStatQuantities + static_cast<int>(q); }
constexpr int stat_channel(int item) { return item / kStatQuantities; }
constexpr StatQuantity stat_quantity(int item) { return static_cast<StatQuantity>(item % kStatQuantities); }
// The item of a panel selection index (0..11, kAVavg ... kBFreq).
constexpr int stat_item_of_selection(int selection_index) {
    return stat_item(selection_index / 6, static_cast<StatQuantity>(selection_index % 6));
}

// "VAVG", "VRMS", "VMAX", "VMIN", "VPP", "FREQ", "PERIOD", "PWIDTH", "DUTY".
std::string_view stat_quantity_name(StatQuantity q);
// "V", "Hz", "s" or "%".
std::string_view stat_unit(int item);
// "A:VPP", "B:DUTY".
std::string stat_item_name(int item);
// "A:VPP" and so on, in either case; nullopt for anything else.
std::optional<int> parse_stat_item(std::string_view text);

// Period, positive pulse width and duty cycle of one channel.
struct PulseReadings {
    double period_s = kNoValue;
    double positive_width_s = kNoValue;
    double duty_percent = kNoValue;
};

// The pulse readings of `channel` over the window `result` measured. An edge is a crossing of the
// middle between the channel's maximum and minimum, confirmed once the trace has gone on past
// the measurements' own hysteresis band around it (so noise on a slow edge is one edge), and
// placed where the trace crossed the middle, between two samples. The period is the mean distance
// of the rising edges (of the falling ones when there are more of those), the width the mean of
// the whole high pulses; each needs two edges at least, and a swing of more than two counts.
// With `exact` the levels are an averaged frame's exact mean (as in measure_frame).
PulseReadings measure_pulses(std::span<const MeasureSample> samples, const MeasureResult& result, int channel,
                             const MeasureFrame& frame, std::span<const float> exact = {});

// Every item's value in one frame, kNoValue where the frame has none.
using StatValues = std::array<double, kStatItems>;

// The values of a frame `result` measured (measure_frame over the same samples and frame).
void statistics_values(std::span<const MeasureSample> samples, const MeasureResult& result,
                       const MeasureFrame& frame, StatValues& out, std::span<const float> exact = {});

// One item's running figures. Welford's update about the first value keeps the mean and the
// spread to the double's precision over 10^8 values, also far from zero (1e9 +- 1).
class RunningStatistics {
public:
    // The value of a frame: the current value; counted unless it is kNoValue.
    void add(double value);
    void reset() { *this = RunningStatistics(); }

    double current() const { return current_; }
    uint64_t count() const { return count_; }
    double min() const { return count_ ? min_ : kNoValue; }
    double max() const { return count_ ? max_ : kNoValue; }
    double mean() const { return count_ ? shift_ + mean_ : kNoValue; }
    // The standard deviation of the counted values (divided by their count; 0 for one value).
    double sigma() const { return count_ ? std::sqrt(m2_ / static_cast<double>(count_)) : kNoValue; }

private:
    double current_ = kNoValue;
    uint64_t count_ = 0;
    double min_ = 0.0;
    double max_ = 0.0;
    double shift_ = 0.0; // the first value counted
    double mean_ = 0.0;  // of the values less shift_
    double m2_ = 0.0;    // sum of squared distances from the running mean
};

class MeasurementStatistics {
public:
    void add_frame(const StatValues& values);
    void reset();
    void reset_channel(int channel);

    const RunningStatistics& item(int index) const { return items_[static_cast<std::size_t>(index)]; }

private:
    std::array<RunningStatistics, kStatItems> items_{};
};

} // namespace orv
