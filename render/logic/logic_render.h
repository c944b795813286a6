// SPDX-License-Identifier: MIT
// The logic view: two one-bit channels and a clock row on the oscilloscope's graticule, the
// cursor and zoom read-outs, the trigger time marker, and the two information texts the window
// shows beside the view (the decoded data bytes and the settings summary).
#pragma once

#include "render/logic/logic_job.h"

#include <memory>

class QImage;

namespace orv::render {

// Kept by whoever renders (one per worker): the laid-out read-out texts.
class LogicRenderState {
public:
    LogicRenderState();
    ~LogicRenderState();
    LogicRenderState(const LogicRenderState&) = delete;
    LogicRenderState& operator=(const LogicRenderState&) = delete;
    struct Scratch;
    Scratch& scratch() { return *scratch_; }
    // Draws each stroke of the rows on its own instead of gathering them per pixel column: the
    // plain drawing the gathered one must match pixel for pixel.
    bool every_stroke = false;

private:
    std::unique_ptr<Scratch> scratch_;
};

// Draws the logic frame into `image` (nothing below 2 x 2 pixels; the texts are made anyway).
LogicResult render_logic(const LogicJob& job, QImage& image, LogicRenderState& state);

// The pieces of a pass, for the window and the tests.
// Milliseconds per division at zoom 1 of an internal-clock rate (0..12); 0 for the others.
double logic_time_per_div_ms(int rate_index);
// "Zoom :   1X4", "Zoom :   1/4".
void logic_zoom_text(double zoom, ReadoutText& out);
void logic_data_text(const LogicJob& job, FixedText<1024>& out);
void logic_summary_text(const LogicJob& job, FixedText<512>& out);

} // namespace orv::render
