// SPDX-License-Identifier: MIT
// The protocol decoders' annotation rows drawn at the foot of the trace picture: each annotation
// a box from its first to its last sample, placed by the same axis the traces are drawn on, in
// its class's colour, showing the longest of its texts that fits the box (else a shorter one,
// else the box alone as a marker).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/time_render.h"

class QImage;

namespace orv::render {

struct DecodeMark {
    uint64_t start = 0, end = 0; // the decoder's sample numbers, first and last
    int lane = 0;                // index in DecodeOverlay::lanes
    int ann_class = 0;           // picks the colour
    std::vector<std::string> texts; // longest first
};

// What the view shows of one decoded frame. A copy crosses to the renderer's thread.
struct DecodeOverlay {
    std::vector<std::string> lanes; // captions, top to bottom
    std::vector<DecodeMark> marks;
    uint64_t first_sample = 0;      // the decoder's number of the record's first pair
    double pairs_per_sample = 1.0;  // record pairs per decoder sample (a stream keeps fewer)
    std::string notice;             // said at the top right of the lanes ("decoding behind"), if any
};

inline constexpr int kDecodeLaneHeight = 18;

// The columns the box of `mark` spans (not clamped to the picture); its right edge is the
// right edge of its last sample.
struct MarkColumns {
    double left = 0, right = 0;
};
MarkColumns mark_columns(const DecodeOverlay& overlay, const DecodeMark& mark, const TimeAxis& axis);

// The index of the longest text (the list is longest first) whose width fits in `width` pixels
// with a margin; -1 when none fits (the box is drawn as a marker).
int choose_text(const std::vector<std::string>& texts, double width,
                const std::function<double(std::string_view)>& text_width);

// The fill colour of an annotation class (0xRRGGBB), a fixed palette repeated.
uint32_t class_colour(int ann_class);

// The row (pixel) at which lane `lane` of `lanes` starts on a picture `height` pixels high: the
// lanes sit at its foot.
int lane_top(int lane, int lanes, int height);

// Draws the lanes onto the picture the traces were drawn on.
void draw_decode_rows(const DecodeOverlay& overlay, const TimeAxis& axis, QImage& image);

} // namespace orv::render
