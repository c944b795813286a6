// SPDX-License-Identifier: MIT
// Averaging of the instrument's whole block frames: the mean of the last N frames (N a power of
// two from 2 to 256), entry by entry, kept exactly (a float per entry, more resolution than the
// 8-bit codes) and rounded back into the frame's codes for everything that reads codes (the
// saved files, the recorder, X-Y). While fewer than N frames have come since the last reset the
// mean is of those. The storage is allocated once, when averaging is first switched on; adding a
// frame allocates nothing. Main thread (the thread that owns the engine) only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/scope/scope_context.h"
#include "core/scope/torv.h"

namespace orv {

// The choices of "Averaging", in order: 0 is off.
inline constexpr std::array<int, 9> kAverageChoices{0, 2, 4, 8, 16, 32, 64, 128, 256};
inline constexpr int kMaxAverageFrames = 256;

// Averaging works on the triggered block time bases only; a streamed (rolling) frame is never
// whole at once.
bool averaging_offered(const Torv& settings);
// What the window says when averaging is asked for at a streamed time base, and its caption.
inline constexpr std::string_view kAveragingRefusedMessage =
    "Averaging works at the triggered time bases only (10mS/Div and faster).";
inline constexpr std::string_view kAveragingCaption = "Averaging";

class FrameAverage {
public:
    FrameAverage();
    ~FrameAverage();
    FrameAverage(const FrameAverage&) = delete;
    FrameAverage& operator=(const FrameAverage&) = delete;

    // 0 (or anything not among kAverageChoices) switches averaging off. Resets.
    void set_frames(int frames);
    int frames() const { return frames_; }
    bool on() const { return frames_ > 1; }
    // Forgets the frames averaged so far.
    void reset();

    // Adds the frame of `codes` (interleaved entries 0..255, at most kDisplayCount of them) and
    // replaces the codes by the rounded mean. A frame of another length, or holding a code above
    // 255, starts the mean anew (the latter is left as it is). False when averaging is off.
    bool add(std::span<uint16_t> codes);

    // Frames in the mean now (up to frames()).
    int count() const { return count_; }
    // The exact mean of the last add(), its length entries.
    std::span<const float> mean() const { return {mean_.get(), mean_length_}; }

private:
    int frames_ = 0;
    int count_ = 0;
    int next_ = 0; // the ring slot the next frame goes to
    uint32_t length_ = 0;      // of the frames in the ring
    uint32_t mean_length_ = 0; // of the last mean, kept over a reset (the frame on display)
    std::unique_ptr<uint8_t[]> ring_;   // kMaxAverageFrames frames of kDisplayCount codes
    std::unique_ptr<uint32_t[]> sums_;  // per entry, the sum of the frames in the ring
    std::unique_ptr<float[]> mean_;
};

} // namespace orv
