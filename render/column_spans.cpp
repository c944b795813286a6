// SPDX-License-Identifier: MIT
#include "render/column_spans.h"

#include <algorithm>
#include <limits>

namespace orv::render {

// A negative width counts as zero. The vectors only ever grow, so a smaller image reuses the
// larger buffers and only the first width_ entries are in use.
void ColumnSpans::reset(int width) {
    width_ = std::max(0, width);
    if (top_.size() < static_cast<std::size_t>(width_)) {
        top_.resize(static_cast<std::size_t>(width_));
        bottom_.resize(static_cast<std::size_t>(width_));
        // Runs are separated by at least one uncovered column, so there are at most (width + 1) /
        // 2 of them, each taking a start and an end entry.
        runs_.resize(static_cast<std::size_t>(width_ + 1));
    }
    // A bottom of -1 under a top of 0 makes every column read as empty (bottom < top). That is the
    // test add and fill use.
    std::fill_n(top_.begin(), width_, 0);
    std::fill_n(bottom_.begin(), width_, -1);
    // first_ > last_ means nothing has been gathered, and fill returns at once.
    first_ = width_;
    last_ = -1;
}

bool ColumnSpans::add(int x, int top, int bottom) {
    if (x < 0 || x >= width_ || bottom < top) return false;
    int& t = top_[static_cast<std::size_t>(x)];
    int& b = bottom_[static_cast<std::size_t>(x)];
    if (b < t) {
        t = top;
        b = bottom;
        first_ = std::min(first_, x);
        last_ = std::max(last_, x);
        return true;
    }
    // A range joins when it overlaps or touches the column's range. With [10, 20] held, [21, 30]
    // widens it to [10, 30], while [22, 30] leaves a gap row and is refused.
    if (top > b + 1 || bottom < t - 1) return false;
    t = std::min(t, top);
    b = std::max(b, bottom);
    return true;
}

void ColumnSpans::fill(uint32_t* bits, int height, int stride_px, uint32_t argb) {
    if (first_ > last_) return;
    // The rows spanned by all ranges, clamped to the image; when the clamp leaves y0 > y1, no row
    // is written.
    int y0 = std::numeric_limits<int>::max(), y1 = std::numeric_limits<int>::min();
    for (int x = first_; x <= last_; ++x) {
        if (bottom_[static_cast<std::size_t>(x)] < top_[static_cast<std::size_t>(x)]) continue;
        y0 = std::min(y0, top_[static_cast<std::size_t>(x)]);
        y1 = std::max(y1, bottom_[static_cast<std::size_t>(x)]);
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height - 1);
    // The columns a row crosses change only where some range starts or ends; between those rows
    // the same runs are written again.
    int run_count = 0;
    // Example: columns 3 to 5 hold [2, 8], [4, 6] and [2, 8]. At row 2 the runs are [3, 4) and [5,
    // 6), and next_change is 4. At row 4 the run is [3, 6), and next_change is 7.
    int next_change = y0;
    for (int y = y0; y <= y1; ++y) {
        if (y == next_change) {
            run_count = 0;
            next_change = std::numeric_limits<int>::max();
            int x = first_;
            while (x <= last_) {
                const auto covered = [&](int c) {
                    const int t = top_[static_cast<std::size_t>(c)], b = bottom_[static_cast<std::size_t>(c)];
                    return t <= y && y <= b;
                };
                const auto note = [&](int c) {
                    const int t = top_[static_cast<std::size_t>(c)], b = bottom_[static_cast<std::size_t>(c)];
                    if (b < t) return;
                    if (t > y) next_change = std::min(next_change, t);
                    if (b >= y) next_change = std::min(next_change, b + 1);
                };
                note(x);
                if (!covered(x)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x + 1 <= last_ && covered(x + 1)) note(++x);
                // Runs are half-open, [start, end), which is the range std::fill takes below.
                runs_[static_cast<std::size_t>(run_count++)] = start;
                runs_[static_cast<std::size_t>(run_count++)] = x + 1;
                ++x;
            }
        }
        uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride_px;
        for (int k = 0; k < run_count; k += 2)
            std::fill(row + runs_[static_cast<std::size_t>(k)], row + runs_[static_cast<std::size_t>(k + 1)], argb);
    }
}

} // namespace orv::render
