// SPDX-License-Identifier: MIT
#include "core/analysis/trend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {
namespace {

// Room for about an hour at 25 frames a second before the first growth; doubling after that
// keeps the growths few (one in a long while, never one a frame).
constexpr std::size_t kFirstCapacity = 1u << 17;

} // namespace

TrendStore::TrendStore() { clear(); }

void TrendStore::clear() {
    sorted_ = true;
    x_.clear();
    x_.reserve(kFirstCapacity);
    for (auto& y : y_) {
        y.clear();
        y.reserve(kFirstCapacity);
    }
}

void TrendStore::add(double x, const StatValues& values) {
    if (!x_.empty() && static_cast<float>(x) < x_.back()) sorted_ = false;
    x_.push_back(static_cast<float>(x));
    for (std::size_t i = 0; i < y_.size(); ++i) y_[i].push_back(static_cast<float>(values[i]));
}

std::size_t TrendStore::memory_bytes() const {
    std::size_t bytes = x_.capacity() * sizeof(float);
    for (const auto& y : y_) bytes += y.capacity() * sizeof(float);
    return bytes;
}

void min_max_columns(std::span<const float> x, std::span<const float> y, double x0, double x1,
                     std::span<ColumnRange> columns, bool sorted) {
    std::fill(columns.begin(), columns.end(), ColumnRange{});
    const std::size_t n = std::min(x.size(), y.size());
    if (columns.empty() || !(x1 > x0)) return;
    // The column of a position in double: a float's rounding would move points across column
    // edges far from the trend's start.
    const auto last = static_cast<double>(columns.size() - 1);
    const double scale = static_cast<double>(columns.size()) / (x1 - x0);
    const auto column_of = [&](double xi) { return static_cast<std::size_t>(std::min((xi - x0) * scale, last)); };
    if (sorted) {
        // The points of a column are one run, reduced in eight independent lanes so the compiler
        // can use vector min and max (one running minimum is an ordered chain it must keep; a
        // NaN compares false both ways and is left out by itself).
        const auto begin = std::lower_bound(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), x0);
        const auto end = std::upper_bound(begin, x.begin() + static_cast<std::ptrdiff_t>(n), x1);
        auto from = begin;
        while (from != end) {
            const std::size_t k = column_of(*from);
            const auto to = std::partition_point(from, end, [&](float xi) { return column_of(xi) <= k; });
            constexpr std::ptrdiff_t kLanes = 8;
            std::array<float, kLanes> lanes_lo, lanes_hi;
            lanes_lo.fill(std::numeric_limits<float>::infinity());
            lanes_hi.fill(-std::numeric_limits<float>::infinity());
            const float* v = y.data() + (from - x.begin());
            const std::ptrdiff_t count = to - from;
            std::ptrdiff_t i = 0;
            for (; i + kLanes <= count; i += kLanes)
                for (std::ptrdiff_t j = 0; j < kLanes; ++j) {
                    lanes_lo[j] = v[i + j] < lanes_lo[j] ? v[i + j] : lanes_lo[j];
                    lanes_hi[j] = v[i + j] > lanes_hi[j] ? v[i + j] : lanes_hi[j];
                }
            float lo = std::numeric_limits<float>::infinity();
            float hi = -lo;
            for (; i < count; ++i) {
                lo = v[i] < lo ? v[i] : lo;
                hi = v[i] > hi ? v[i] : hi;
            }
            for (std::ptrdiff_t j = 0; j < kLanes; ++j) {
                lo = std::min(lo, lanes_lo[j]);
                hi = std::max(hi, lanes_hi[j]);
            }
            if (lo <= hi) columns[k] = {lo, hi};
            from = to;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = x[i];
        const float v = y[i];
        if (!(xi >= x0 && xi <= x1) || std::isnan(v)) continue;
        ColumnRange& c = columns[column_of(xi)];
        if (c.empty()) {
            c.lo = v;
            c.hi = v;
        } else {
            c.lo = std::min(c.lo, v);
            c.hi = std::max(c.hi, v);
        }
    }
}

HistogramFigures histogram(std::span<const float> x, std::span<const float> y, double x0, double x1,
                           std::span<uint32_t> counts) {
    std::fill(counts.begin(), counts.end(), 0u);
    HistogramFigures f;
    const std::size_t n = std::min(x.size(), y.size());
    const auto in_span = [&](std::size_t i) { return x[i] >= x0 && x[i] <= x1 && !std::isnan(y[i]); };
    // Sums about the first value, in double: the floats' own precision is far coarser than what
    // the shifted sums lose, and a redraw divides nothing per point. Then the bins over the range.
    double shift = 0.0, sum = 0.0, squares = 0.0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < n; ++i) {
        if (!in_span(i)) continue;
        const double v = y[i];
        if (f.count == 0) shift = v;
        ++f.count;
        sum += v - shift;
        squares += (v - shift) * (v - shift);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (f.count == 0) return f;
    const double count = static_cast<double>(f.count);
    f.mean = shift + sum / count;
    f.sigma = std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
    f.lo = lo;
    f.hi = hi;
    if (counts.empty()) return f;
    if (!(hi > lo)) {
        // One value: a bin of its own in the middle.
        const double half = lo == 0.0 ? 0.5 : std::fabs(lo) * 1e-3;
        f.lo = lo - half;
        f.hi = hi + half;
    }
    const double scale = static_cast<double>(counts.size()) / (f.hi - f.lo);
    const std::size_t last = counts.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (!in_span(i)) continue;
        const double bin = (static_cast<double>(y[i]) - f.lo) * scale;
        ++counts[std::min(static_cast<std::size_t>(std::max(bin, 0.0)), last)];
    }
    return f;
}

double nice_step(double range, int max_ticks) {
    if (!(range > 0.0) || max_ticks < 1) return 1.0;
    const double raw = range / max_ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10.0 * power;
}

} // namespace orv
