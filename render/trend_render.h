// SPDX-License-Identifier: MIT
// The measurement trend window's two pictures: the values against their positions, drawn by the
// minimum and maximum of each pixel column (core/analysis/trend.h), with auto-scaled axes and
// units and two cursors; and the histogram of the same values with the mean and +-sigma marked.
#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/trend.h"

namespace orv::render {

struct TrendPlot {
    std::span<const float> x;
    std::span<const float> y;
    bool sorted = false; // the positions ascend (TrendStore::sorted)
    double x0 = 0.0; // the positions shown, left and right edge
    double x1 = 1.0;
    std::string x_title; // "Time (s)", "Frame"
    std::string y_title; // "A: Freq"
    std::string y_unit;  // "Hz"
    std::array<double, 2> cursors{NAN, NAN}; // positions; NaN: not set
};

// What the window needs to map its mouse onto the picture and to show the cursors' read-outs.
struct TrendPicture {
    QRect plot;              // the plot area in the picture
    double y_lo = 0.0;       // the values at the plot's bottom and top edges
    double y_hi = 1.0;
    std::array<double, 2> cursor_values{NAN, NAN}; // the value nearest each cursor
    bool drawn = false;
};

// Draws into `image` (any size from 200 x 120); `columns` is the caller's buffer, sized here once
// per width.
TrendPicture render_trend(const TrendPlot& plot, QImage& image, std::vector<ColumnRange>& columns);

struct HistogramPlot {
    std::span<const uint32_t> counts;
    HistogramFigures figures;
    std::string title; // "A: Freq"
    std::string unit;
};

void render_histogram(const HistogramPlot& plot, QImage& image);

// The value nearest position `at` (NaN when there is none).
double value_at(std::span<const float> x, std::span<const float> y, double at, bool sorted);

} // namespace orv::render
