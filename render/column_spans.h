// SPDX-License-Identifier: MIT
// Vertical strokes gathered per pixel column and written row by row. Zoomed out, a logic row
// steps between its two levels dozens of times inside one column; drawn stroke by stroke every
// step is a pass down the column (a cache line per pixel). A column's solid vertical strokes only
// ever cover a range of rows, so they are kept as that range and written once, along the image
// rows. Only for solid pens: a dash pattern does not cover the rows between its dashes.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::render {

class ColumnSpans {
public:
    // Forgets every span; sized for an image `width` columns wide (allocates only when it grows).
    void reset(int width);
    // Adds rows [top, bottom] of column x. False when that range does not join the column's
    // range (the caller draws the stroke itself then) or x is outside the image.
    bool add(int x, int top, int bottom);
    // Writes every gathered range in `argb` into `height` rows of `stride_px` pixels.
    void fill(uint32_t* bits, int height, int stride_px, uint32_t argb);

private:
    std::vector<int> top_, bottom_; // bottom < top: an empty column
    std::vector<int> runs_;         // scratch for fill: start, end pairs
    int width_ = 0;
    int first_ = 0, last_ = -1;     // the columns holding a range
};

} // namespace orv::render
