// SPDX-License-Identifier: MIT
#include "core/scope/frame_average.h"

#include <algorithm>
#include <cstring>

namespace orv {

// Averaging is offered only when block_transfer equals 1.
bool averaging_offered(const Torv& settings) { return settings.block_transfer == 1; }

FrameAverage::FrameAverage() = default;
FrameAverage::~FrameAverage() = default;

// An unknown frame count becomes 0, which means off.
void FrameAverage::set_frames(int frames) {
    const bool known = std::find(kAverageChoices.begin(), kAverageChoices.end(), frames) != kAverageChoices.end();
    frames_ = known ? frames : 0;
    // The buffers are sized for 256 frames, so later changes of N reuse them. Switching off does
    // not free them.
    if (on() && !ring_) {
        ring_ = std::make_unique<uint8_t[]>(static_cast<std::size_t>(kMaxAverageFrames) * kDisplayCount);
        sums_ = std::make_unique<uint32_t[]>(kDisplayCount);
        mean_ = std::make_unique<float[]>(kDisplayCount);
    }
    reset();
}

void FrameAverage::reset() {
    count_ = 0;
    next_ = 0;
    length_ = 0;
}

bool FrameAverage::add(std::span<uint16_t> codes) {
    if (!on()) return false;
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(codes.size(), kDisplayCount));
    // A code above 255 cannot be stored in a ring byte. The mean restarts, and this frame's codes
    // are left as they are.
    if (std::any_of(codes.begin(), codes.begin() + n, [](uint16_t c) { return c > 255; })) {
        reset();
        return false;
    }
    // A change of length, or the first frame after a reset, zeroes the sums for the new length.
    if (n != length_ || count_ == 0) {
        reset();
        length_ = n;
        std::fill(sums_.get(), sums_.get() + n, 0u);
    }
    uint8_t* slot = ring_.get() + static_cast<std::size_t>(next_) * kDisplayCount;
    uint32_t* sums = sums_.get();
    // When the ring is full, the oldest frame in this slot is subtracted before it is overwritten.
    // The sum then covers the last frames_ frames, and at most 256 × 255 = 65280.
    if (count_ == frames_)
        for (uint32_t i = 0; i < n; ++i) sums[i] -= slot[i];
    else
        ++count_;
    // Advancing modulo frames_ reuses only the first frames_ slots of the ring.
    next_ = (next_ + 1) % frames_;
    mean_length_ = n;
    const float scale = 1.0f / static_cast<float>(count_);
    const auto half = static_cast<uint32_t>(count_ / 2);
    const auto divisor = static_cast<uint32_t>(count_);
    float* mean = mean_.get();
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t c = codes[i];
        slot[i] = static_cast<uint8_t>(c);
        sums[i] += c;
        mean[i] = static_cast<float>(sums[i]) * scale;
        // Adding half the count before dividing rounds the mean. For example, with a count of 4
        // and a sum of 10, (10 + 2) / 4 gives 3, rounding the mean of 2.5 up.
        codes[i] = static_cast<uint16_t>((sums[i] + half) / divisor);
    }
    return true;
}

} // namespace orv
