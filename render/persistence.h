// SPDX-License-Identifier: MIT
// The persistence picture of the oscilloscope view: every whole frame's traces of A and B leave
// a hit on the pixels they cross, and each pixel's hits fade with the chosen time. A pixel is
// drawn in its channel's colour, brighter the more often it was hit: on a log scale of its weight
// against the weight of a pixel hit by every frame since the last clear, so a trace crossed on
// every frame has the full colour while a glitch seen once still shows.
//
// Fading: a hit's weight halves every quarter of the persistence time, so it is 1/16 after that
// time; a weight below 1/16 is no longer drawn. Infinite persistence never fades.
//
// The buffers are allocated when the picture's size changes, never per frame; the work of a
// frame is proportional to the pixels its traces cross and to the pixels still lit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/raster_lines.h"

namespace orv::render {

// What the view's settings say about persistence, carried in the render job.
struct PersistenceView {
    double seconds = 0;  // 0: off; +infinity: infinite
    uint32_t epoch = 0;  // a value other than the last one clears the picture (Clear, a setting)
    uint64_t frame = 0;  // the whole frame's number; 0: no whole frame, nothing is added
    double time_s = 0;   // when the frame came (any steady clock, in seconds)
    bool on() const { return seconds > 0; }
};

// The rows one trace crosses in each column of a frame: a pen with the line raster's interface,
// so the trace walks that draw into the image can draw into it. Its lines cover both end points;
// the dash pattern is ignored (a dashed trace still crosses every row it spans).
class HitColumns {
public:
    void reset(int width, int height);
    void set_pen(uint32_t, LineStyle) { have_pos_ = false; }
    void forget_position() { have_pos_ = false; }
    void move_to(int x, int y) {
        x_ = x;
        y_ = y;
        have_pos_ = true;
    }
    void line_to(int x, int y);
    void set_phase(int64_t) {}
    int64_t phase() const { return 0; }

    int width() const { return w_; }
    // bottom < top: no hit in column x.
    int top(int x) const { return top_[static_cast<std::size_t>(x)]; }
    int bottom(int x) const { return bottom_[static_cast<std::size_t>(x)]; }

private:
    void add(int x, int y0, int y1);

    std::vector<int> top_, bottom_;
    int w_ = 0, h_ = 0;
    int x_ = 0, y_ = 0;
    bool have_pos_ = false;
};

// A pen that draws nothing: a trace walk that only fills the ordinate table.
struct NullPen {
    void set_pen(uint32_t, LineStyle) {}
    void forget_position() {}
    void move_to(int, int) {}
    void line_to(int, int) {}
    void set_phase(int64_t) {}
    int64_t phase() const { return 0; }
};

class PersistencePicture {
public:
    static constexpr double kFadedWeight = 1.0 / 16; // below this a pixel is not drawn
    static constexpr int kChannels = 2;

    // Sizes the picture; a new size clears it and allocates, the same size does nothing.
    void prepare(int width, int height);
    void clear();
    // Clears when `view` belongs to another epoch or another persistence time than the last.
    void follow(const PersistenceView& view);

    // Adds the frame numbered view.frame once (a number at or below the last added is skipped),
    // after fading what was there by the time since the last frame added. True when added.
    bool add_frame(const PersistenceView& view, const HitColumns& a, const HitColumns& b);

    // Writes every lit pixel into a 32-bit image (0xAARRGGBB, `stride_px` pixels a row) of the
    // prepared size; A first, B over it by the brighter component. `argb` are the channels'
    // colours. Pixels that have faded are forgotten here.
    void draw(uint32_t* bits, int stride_px, std::array<uint32_t, kChannels> argb);

    // The weight of a pixel (hits, each faded by its age) and its level (weight over that of a
    // pixel hit by every frame since the clear, 1 for such a pixel); both 0 when not lit.
    double weight(int channel, int x, int y) const;
    double level(int channel, int x, int y) const;
    uint64_t frames_added() const { return frames_; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(h_) + static_cast<std::size_t>(y);
    }
    void rescale();

    int w_ = 0, h_ = 0;
    // Per channel, column by column: the stored weight; the true weight is stored x scale_, so
    // fading a frame is one multiplication of scale_ instead of a pass over every pixel.
    std::array<std::vector<float>, kChannels> stored_;
    // Per channel and column, the rows that may be lit (bottom < top: none).
    std::array<std::vector<int>, kChannels> lit_top_, lit_bottom_;
    double scale_ = 1.0;
    double full_ = 0.0; // the weight of a pixel hit by every frame since the clear
    double last_time_ = 0.0;
    uint64_t last_frame_ = 0;
    uint64_t frames_ = 0;
    uint32_t epoch_ = 0;
    double seconds_ = 0.0;
};

} // namespace orv::render
