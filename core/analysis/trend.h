// SPDX-License-Identifier: MIT
// The measurement trend: every counted frame's statistics values against a position (seconds
// since the trend started for the live instrument, the frame number or the recorded time for a
// playback), kept as floats, one column per item, so a point costs four bytes per item and four
// for its position. The trend window draws it by the minimum and maximum of each pixel column and
// bins the same values into a histogram. Main thread only; no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/analysis/measurement_statistics.h"

namespace orv {

class TrendStore {
public:
    TrendStore();
    void clear();
    // A counted frame's values at position `x` (kNoValue items stay NaN and are not drawn).
    void add(double x, const StatValues& values);

    std::size_t size() const { return x_.size(); }
    // Every position at or after the one before (a live trend; a playback stepped back is not).
    bool sorted() const { return sorted_; }
    std::span<const float> x() const { return x_; }
    std::span<const float> values(int item) const { return y_[static_cast<std::size_t>(item)]; }
    // The bytes the points take (capacity included).
    std::size_t memory_bytes() const;

private:
    std::vector<float> x_;
    bool sorted_ = true;
    std::array<std::vector<float>, kStatItems> y_;
};

// One pixel column of a trend: the smallest and largest value whose position falls in it.
struct ColumnRange {
    float lo = 0.0f;
    float hi = -1.0f; // hi < lo: no value in the column
    bool empty() const { return hi < lo; }
};

// The columns of `columns.size()` pixels spanning positions [x0, x1]: each gets the true minimum
// and maximum of the values (y, beside x) that fall in it, NaN values skipped, so a one-frame
// spike stays visible however many frames share its column. With `sorted` positions each
// column's points are found by bisection and scanned in one run; otherwise point by point.
void min_max_columns(std::span<const float> x, std::span<const float> y, double x0, double x1,
                     std::span<ColumnRange> columns, bool sorted = false);

// The values of the points with positions in [x0, x1]: their count, range, mean and standard
// deviation (divided by the count), and `counts.size()` equal bins over [lo, hi].
struct HistogramFigures {
    uint64_t count = 0;
    double lo = 0.0;
    double hi = 0.0;
    double mean = 0.0;
    double sigma = 0.0;
};
HistogramFigures histogram(std::span<const float> x, std::span<const float> y, double x0, double x1,
                           std::span<uint32_t> counts);

// A step of 1, 2 or 5 times a power of ten that cuts `range` into at most `max_ticks` parts.
double nice_step(double range, int max_ticks);

} // namespace orv
