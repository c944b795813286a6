// SPDX-License-Identifier: MIT
// Mask testing: a band of lower and upper volts around a reference trace, and the tester that
// holds every complete frame of one channel against it. A mask is made from a reference with a
// tolerance in divisions: horizontal (the band takes the lowest and highest value of the
// reference within that many divisions either side) and vertical (then widened by that many
// divisions up and down). It is kept in time from its time zero (the trigger point), so a frame
// taken at another time base is compared at the same times; samples outside the mask's time
// span are not tested.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/dat_file.h"
#include "core/files/text_export.h"

namespace orv::mask {

struct Mask {
    int channel = 0; // 0 A, 1 B
    uint64_t samplerate_hz = 0;
    int64_t trigger_sample = 0; // the mask sample at time zero
    double tolerance_h_div = 0.0;
    double tolerance_v_div = 0.0;
    std::vector<float> low, high; // volts, one pair a sample from the first

    bool empty() const { return low.empty(); }
    bool operator==(const Mask&) const = default;
};

// Tolerances are 0..10 divisions (horizontal) and 0..8 (vertical).
inline constexpr double kMaxToleranceH = 10.0;
inline constexpr double kMaxToleranceV = 8.0;

// The mask around `reference` (volts of one channel). `samples_per_div` and `volts_per_div` are
// the reference's scales.
Mask make_mask(std::span<const float> reference, int channel, uint64_t samplerate_hz, int64_t trigger_sample,
               double tolerance_h_div, double tolerance_v_div, double samples_per_div, double volts_per_div);

// What a frame is: its raw entries (A, B interleaved; a pair holding the end-of-data code ends
// it), how they become volts, their rate and their sample at time zero.
struct FrameView {
    std::span<const uint16_t> entries;
    files::TextScaling scaling;
    uint64_t samplerate_hz = 0;
    int64_t trigger_sample = 0;
};

// Counts complete frames against a mask. Test each complete frame once (the caller keys on
// Scope::frame_serial). Main thread only; testing a frame allocates nothing.
class MaskTester {
public:
    MaskTester();

    // A new mask; the counts start again.
    void set_mask(Mask mask);
    const Mask& mask() const { return mask_; }
    void clear_mask();

    // True when the frame failed: at least one sample of the mask's channel outside the band.
    bool test(const FrameView& frame);
    void reset_counts();

    uint64_t tested() const { return tested_; }
    uint64_t failed() const { return failed_; }
    uint64_t passed() const { return tested_ - failed_; }
    double fail_rate() const { return tested_ ? static_cast<double>(failed_) / static_cast<double>(tested_) : 0.0; }
    // The sample indices (pairs of the frame) outside the band in the last frame tested.
    std::span<const uint32_t> failing_points() const { return failing_; }
    bool last_failed() const { return last_failed_; }

private:
    Mask mask_;
    std::vector<uint32_t> failing_; // reserved once for the largest frame
    uint64_t tested_ = 0;
    uint64_t failed_ = 0;
    bool last_failed_ = false;
};

// "12 frames: 10 passed, 2 failed (16.667 %)".
std::string counts_text(const MaskTester& tester);

// The failing frame as a data file "fail_<number>.dat" in `folder` (made when missing). Returns
// the path written, or empty when it could not be written.
std::string save_failing_frame(const std::string& folder, uint64_t number, std::span<const uint16_t> entries,
                               const files::DatSettings& settings);

} // namespace orv::mask
