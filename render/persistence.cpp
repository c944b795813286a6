// SPDX-License-Identifier: MIT
#include "render/persistence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orv::render {

namespace {

// Below this the stored weights are brought back to the true scale, long before a float's range
// ends (1/scale is what a new hit stores).
constexpr double kSmallestScale = 1e-30;
// The levels the colour ramp spans: 1/1000 of a full pixel and below is drawn at its darkest.
constexpr float kRampDecades = 3.0f;
// Converts the ramp's decades into log2 units, since the pixel levels are measured with a base-2
// logarithm.
constexpr float kLog2Of10 = 3.3219281f;
constexpr float kDarkest = 0.3f; // brightness of the dimmest drawn pixel; 1 is the channel's colour
constexpr int kRampSteps = 256;

// log2 of a positive float to within 0.09, from its exponent and mantissa bits.
float rough_log2(float v) {
    // Reading the float's bits as an integer and taking away the exponent bias gives the exponent
    // plus the mantissa fraction, a straight-line guess between powers of two: 1.0f gives 0, 2.0f
    // gives 1, 1.5f gives 0.5 (true 0.585). It only holds for positive normal floats.
    const auto bits = std::bit_cast<int32_t>(v);
    return static_cast<float>(bits - (127 << 23)) * (1.0f / (1 << 23));
}

// Multiplies red, green and blue by k, rounding each, and forces alpha to opaque. For example, red
// 0xFF with k = 0.3 gives lround(76.5) = 77. A k no larger than 1 keeps every byte in range.
uint32_t scaled(uint32_t argb, float k) {
    const auto c = [&](int shift) {
        return static_cast<uint32_t>(std::lround(static_cast<float>((argb >> shift) & 0xFF) * k)) << shift;
    };
    return 0xFF000000u | c(16) | c(8) | c(0);
}

} // namespace

// ---------------------------------------------------------------- HitColumns

void HitColumns::reset(int width, int height) {
    // Sizes below zero become 0. Top at int max and bottom at int min make every column "no hit"
    // (bottom < top), so the first add sets both.
    w_ = std::max(width, 0);
    h_ = std::max(height, 0);
    top_.assign(static_cast<std::size_t>(w_), std::numeric_limits<int>::max());
    bottom_.assign(static_cast<std::size_t>(w_), std::numeric_limits<int>::min());
    have_pos_ = false;
}

void HitColumns::add(int x, int y0, int y1) {
    // Spans lying wholly above or below the picture are dropped; the others are clipped to rows
    // 0..h_-1. The x is not checked here: line_to passes only columns inside [0, w_).
    if (y0 > y1) std::swap(y0, y1);
    if (y1 < 0 || y0 >= h_) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h_ - 1);
    const auto i = static_cast<std::size_t>(x);
    top_[i] = std::min(top_[i], y0);
    bottom_[i] = std::max(bottom_[i], y1);
}

// With no current point, the call only sets one. The new end point is stored before the ends are
// ordered, so the next segment continues from (x, y) and not from a swapped end.
void HitColumns::line_to(int x, int y) {
    if (!have_pos_) {
        move_to(x, y);
        return;
    }
    int x0 = x_, y0 = y_, x1 = x, y1 = y;
    x_ = x;
    y_ = y;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x1 < 0 || x0 >= w_) return;
    if (x0 == x1) {
        add(x0, y0, y1);
        return;
    }
    // Each column takes the rows the line crosses within half a pixel either side of its centre.
    const double slope = static_cast<double>(y1 - y0) / (x1 - x0);
    // For example, (0,0) to (4,8) has slope 2. Column 0 takes rows 0..1, column 1 takes rows 1..3
    // and column 4 takes rows 7..8. Neighbouring columns share a row, so a steep trace leaves no
    // gaps and both end points are covered.
    const int first = std::max(x0, 0), last = std::min(x1, w_ - 1);
    for (int cx = first; cx <= last; ++cx) {
        const double from = std::clamp(cx - 0.5, double(x0), double(x1));
        const double to = std::clamp(cx + 0.5, double(x0), double(x1));
        const auto ya = static_cast<int>(std::lround(y0 + (from - x0) * slope));
        const auto yb = static_cast<int>(std::lround(y0 + (to - x0) * slope));
        add(cx, ya, yb);
    }
}

// ---------------------------------------------------------------- PersistencePicture

void PersistencePicture::prepare(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An empty first buffer forces the first allocation even when the size matches the members'
    // initial values.
    if (width == w_ && height == h_ && !stored_[0].empty()) return;
    w_ = width;
    h_ = height;
    for (int ch = 0; ch < kChannels; ++ch) {
        // Column-major, matching index(): a column's rows are contiguous, so a vertical span is
        // one run of memory.
        stored_[ch].assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0.0f);
        lit_top_[ch].assign(static_cast<std::size_t>(w_), 0);
        lit_bottom_[ch].assign(static_cast<std::size_t>(w_), -1);
    }
    scale_ = 1.0;
    full_ = 0.0;
    frames_ = 0;
    last_frame_ = 0;
}

// Zeros only each column's lit span instead of the whole buffer, so clearing costs as much as the
// lit pixels.
void PersistencePicture::clear() {
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int x = 0; x < w_; ++x) {
            const auto xi = static_cast<std::size_t>(x);
            const int top = lit_top_[ch][xi], bottom = lit_bottom_[ch][xi];
            if (bottom >= top)
                std::fill(stored_[ch].begin() + static_cast<std::ptrdiff_t>(index(x, top)),
                          stored_[ch].begin() + static_cast<std::ptrdiff_t>(index(x, bottom)) + 1, 0.0f);
            lit_top_[ch][xi] = 0;
            lit_bottom_[ch][xi] = -1;
        }
    }
    scale_ = 1.0;
    full_ = 0.0;
    frames_ = 0;
    last_frame_ = 0; // the frame on display is added again, so a held frame shows after a clear
}

void PersistencePicture::follow(const PersistenceView& view) {
    // Infinity compares equal to itself, so infinite persistence clears only when the epoch
    // changes.
    if (view.epoch == epoch_ && view.seconds == seconds_) return;
    epoch_ = view.epoch;
    seconds_ = view.seconds;
    clear();
}

// Folds scale_ into the stored values so it can return to 1. Only lit spans are touched, because
// every other stored value is already zero.
void PersistencePicture::rescale() {
    for (int ch = 0; ch < kChannels; ++ch)
        for (int x = 0; x < w_; ++x) {
            const auto xi = static_cast<std::size_t>(x);
            for (int y = lit_top_[ch][xi]; y <= lit_bottom_[ch][xi]; ++y)
                stored_[ch][index(x, y)] = static_cast<float>(stored_[ch][index(x, y)] * scale_);
        }
    scale_ = 1.0;
}

bool PersistencePicture::add_frame(const PersistenceView& view, const HitColumns& a, const HitColumns& b) {
    // Frame 0, a repeated or older frame number, or a zero-sized picture leaves everything
    // unchanged.
    if (view.frame == 0 || view.frame <= last_frame_ || w_ == 0 || h_ == 0) return false;
    double fade = 1.0;
    // The first frame after a clear, or infinite persistence, keeps fade at 1. With seconds = 2, a
    // gap of 0.5 s gives exp2(-1) = 0.5, and a gap of 2 s gives 1/16, the faded limit.
    if (frames_ > 0 && std::isfinite(view.seconds) && view.seconds > 0) {
        const double dt = std::max(0.0, view.time_s - last_time_);
        fade = std::exp2(-4.0 * dt / view.seconds);
    }
    // Fading costs one multiplication of scale_. full_ follows a pixel hit by every frame: with a
    // steady fade of 0.5 it tends to 2.
    scale_ *= fade;
    full_ = full_ * fade + 1.0;
    // Rescaling happens before 1/scale_ could leave float range.
    if (scale_ < kSmallestScale) rescale();
    // A hit stored as 1/scale_ has a true weight of 1 at the current scale.
    const auto hit = static_cast<float>(1.0 / scale_);
    const HitColumns* hits[kChannels] = {&a, &b};
    for (int ch = 0; ch < kChannels; ++ch) {
        const HitColumns& h = *hits[ch];
        const int w = std::min(w_, h.width());
        for (int x = 0; x < w; ++x) {
            const int top = h.top(x), bottom = std::min(h.bottom(x), h_ - 1);
            if (bottom < top) continue;
            float* column = stored_[ch].data() + index(x, 0);
            for (int y = top; y <= bottom; ++y) column[y] += hit;
            const auto xi = static_cast<std::size_t>(x);
            // An empty span is replaced; otherwise it is widened, and it may then include unlit
            // rows between hits.
            if (lit_bottom_[ch][xi] < lit_top_[ch][xi]) {
                lit_top_[ch][xi] = top;
                lit_bottom_[ch][xi] = bottom;
            } else {
                lit_top_[ch][xi] = std::min(lit_top_[ch][xi], top);
                lit_bottom_[ch][xi] = std::max(lit_bottom_[ch][xi], bottom);
            }
        }
    }
    last_frame_ = view.frame;
    last_time_ = view.time_s;
    ++frames_;
    return true;
}

void PersistencePicture::draw(uint32_t* bits, int stride_px, std::array<uint32_t, kChannels> argb) {
    if (frames_ == 0 || full_ <= 0) return;
    // The faded limit is expressed in stored units, so no pixel needs to be multiplied by scale_
    // to test it.
    const auto faded = static_cast<float>(kFadedWeight / scale_);
    // Stored weight x to_level = level; its log2 places the pixel on the ramp.
    const auto to_level = static_cast<float>(scale_ / full_);
    // That is 255/(3 x 3.32), about 25.6 steps per halving. A level of 1 lands on step 255 and a
    // level of 1/1000 lands near step 0.
    const float steps_per_log2 = (kRampSteps - 1) / (kRampDecades * kLog2Of10);
    std::array<uint32_t, kRampSteps> ramp{};
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int i = 0; i < kRampSteps; ++i)
            ramp[static_cast<std::size_t>(i)] =
                scaled(argb[static_cast<std::size_t>(ch)], kDarkest + (1 - kDarkest) * static_cast<float>(i) / (kRampSteps - 1));
        for (int x = 0; x < w_; ++x) {
            const auto xi = static_cast<std::size_t>(x);
            int top = lit_top_[ch][xi], bottom = lit_bottom_[ch][xi];
            if (bottom < top) continue;
            float* column = stored_[ch].data() + index(x, 0);
            // The span starts empty and is rebuilt from the rows still above the limit. Rows rise
            // in the loop, so the last one kept is the new bottom.
            int new_top = bottom + 1, new_bottom = top - 1;
            for (int y = top; y <= bottom; ++y) {
                const float v = column[y];
                if (v == 0.0f) continue;
                if (v < faded) {
                    column[y] = 0.0f;
                    continue;
                }
                new_top = std::min(new_top, y);
                new_bottom = y;
                // For example, level 0.5 gives log2 -1, so step 255 - 25.6 = 229.4, which rounds
                // to 229. Levels outside the ramp are clamped to its ends.
                const float step = (kRampSteps - 1) + rough_log2(v * to_level) * steps_per_log2;
                const int i = std::clamp(static_cast<int>(step + 0.5f), 0, kRampSteps - 1);
                // Channel B is drawn after A, so a B pixel replaces an A pixel at the same spot.
                bits[static_cast<std::ptrdiff_t>(y) * stride_px + x] = ramp[static_cast<std::size_t>(i)];
            }
            lit_top_[ch][xi] = new_top;
            lit_bottom_[ch][xi] = new_bottom;
        }
    }
}

double PersistencePicture::weight(int channel, int x, int y) const {
    if (channel < 0 || channel >= kChannels || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    // Weights below the faded limit read as 0 even before draw has removed them.
    const double w = stored_[channel][index(x, y)] * scale_;
    return w < kFadedWeight ? 0 : w;
}

double PersistencePicture::level(int channel, int x, int y) const {
    // Before any frame is added, full_ is 0 and every level is 0.
    return full_ > 0 ? weight(channel, x, y) / full_ : 0;
}

} // namespace orv::render
