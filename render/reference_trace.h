// SPDX-License-Identifier: MIT
// A reference waveform as the trace view draws it: volts against time from its own trigger point,
// laid on the trace's trigger point and drawn at the time/div and the volts/div of its channel
// on the panel now, so it follows the knobs as a held frame does. The samples are shared and
// never written once handed over: a render job holds a copy of the pointer, not of the samples.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orv::render {

struct RefTrace {
    std::shared_ptr<const std::vector<float>> volts;
    double samplerate_hz = 0;
    int64_t trigger_sample = 0;
    double offset_volts = 0; // moved up (+) or down
    int channel = 0;         // 0 A, 1 B: whose volts/div knob scales it
    uint32_t colour = 0;
    bool shown = false;

    bool drawable() const { return shown && volts && !volts->empty() && samplerate_hz > 0; }
};

// The failing points of the last failing frame of a mask test: each at its time from the
// frame's trigger point and the volts it was drawn at (with its channel's position then), marked
// with a small cross at the scales on the panel now.
struct FailMarks {
    std::shared_ptr<const std::vector<std::pair<float, float>>> points; // (seconds, volts)
    int channel = 0;
    bool drawable() const { return points && !points->empty(); }
};
inline constexpr uint32_t kFailColour = 0x4040FF; // light red, apart from the trigger marker's red

inline constexpr int kRefTraces = 2;
// As the preferences hold colours (0x00BBGGRR): REF1 white, REF2 sky blue, apart from the
// channels', the math trace's, the cursors' and the markers' colours.
inline constexpr uint32_t kRefColours[kRefTraces] = {0xFFFFFF, 0xFFC080};

} // namespace orv::render
