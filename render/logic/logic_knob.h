// SPDX-License-Identifier: MIT
// The logic analyser's sample-rate knob: eighteen sectors of 20 degrees around the centre of its
// 260 x 260 bitmap, fifteen of them rates. Angles are radians, counter-clockwise from three
// o'clock, like the other knobs'.
#pragma once

#include <optional>

namespace orv::render {

inline constexpr int kLogicKnobSize = 260;

struct LogicKnobChoice {
    int index = 0;      // rate_index 0..14
    double angle = 0.0; // where the needle points
};

// The sector 0..17 under a pointer at (x, y) of the bitmap; nothing within sqrt(40) pixels of
// the centre or beyond 100 pixels from it.
std::optional<int> logic_knob_sector(int x, int y);

// The rate a sector selects. The three sectors without a rate of their own: the one after "High
// Ext." selects it, the one before "100MS/S" selects that, the one between them nothing.
std::optional<LogicKnobChoice> logic_knob_choice(int sector);

// The needle angle of a rate: (index - 2.5) x 20 degrees.
double logic_knob_angle(int index);

} // namespace orv::render
