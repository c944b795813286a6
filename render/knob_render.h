// SPDX-License-Identifier: MIT
// The front-panel knobs, drawn by the program into their bitmaps. Angles are radians measured
// counter-clockwise from three o'clock, the way the pointer logic reports them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace orv::render {

enum class KnobKind : uint8_t { TimeBase, VoltDiv, Position, Level, LogicRate };

// The face of a knob: background, dial, needle and scale. `time_base` names the range under the
// time-base knob (the logic rate index under the logic analyser's sample-rate knob); `ring` leaves room for the bevel ring (the time-base needle is shorter then).
void draw_knob(QImage& image, KnobKind kind, double angle, int time_base, bool ring);

// The bevel ring around the dial: pressed is dark above-left and light below-right.
void draw_bevel_ring(QImage& image, bool pressed);

// Where a scale text of a knob's face is inked, in bitmap pixels: the volts/div, time-base and
// logic rate scales around the dial, in the face's own font.
struct KnobScaleLabel {
    std::string text;
    double left, top, width, height;
};
std::vector<KnobScaleLabel> knob_scale_labels(KnobKind kind, int bitmap_size);

inline constexpr double kTwoPi = 6.283185306;

} // namespace orv::render
