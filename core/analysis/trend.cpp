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
    x_.clear();
    x_.reserve(kFirstCapacity);
    for (auto& y : y_) {
        y.clear();
        y.reserve(kFirstCapacity);
    }
}

void TrendStore::add(double x, const StatValues& values) {
    x_.push_back(static_cast<float>(x));
    for (std::size_t i = 0; i < y_.size(); ++i) y_[i].push_back(static_cast<float>(values[i]));
}

std::size_t TrendStore::memory_bytes() const {
    std::size_t bytes = x_.capacity() * sizeof(float);
    for (const auto& y : y_) bytes += y.capacity() * sizeof(float);
    return bytes;
}

void min_max_columns(std::span<const float> x, std::span<const float> y, double x0, double x1,
                     std::span<ColumnRange> columns) {
    std::fill(columns.begin(), columns.end(), ColumnRange{});
    const std::size_t n = std::min(x.size(), y.size());
    if (columns.empty() || !(x1 > x0)) return;
    const auto last = static_cast<float>(columns.size() - 1);
    const auto left = static_cast<float>(x0);
    const auto right = static_cast<float>(x1);
    const auto scale = static_cast<float>(static_cast<double>(columns.size()) / (x1 - x0));
    for (std::size_t i = 0; i < n; ++i) {
        const float xi = x[i];
        const float v = y[i];
        if (!(xi >= left && xi <= right) || std::isnan(v)) continue;
        ColumnRange& c = columns[static_cast<std::size_t>(std::min((xi - left) * scale, last))];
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
    // Welford about the first value, as the statistics count, then the bins over the range seen.
    double shift = 0.0, mean = 0.0, m2 = 0.0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < n; ++i) {
        if (!in_span(i)) continue;
        const double v = y[i];
        if (f.count == 0) shift = v;
        ++f.count;
        const double d = (v - shift) - mean;
        mean += d / static_cast<double>(f.count);
        m2 += d * ((v - shift) - mean);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (f.count == 0) return f;
    f.mean = shift + mean;
    f.sigma = std::sqrt(m2 / static_cast<double>(f.count));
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
