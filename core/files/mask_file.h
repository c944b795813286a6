// SPDX-License-Identifier: MIT
// The mask file: a small text file, lines ending in LF (a CR before it is ignored), '#' starts a
// comment line.
//   mask 1
//   channel A               (or B)
//   sample rate 250000      (hertz)
//   trigger sample 1536     (the sample at time zero)
//   tolerance 0.2 0.4       (divisions, horizontal and vertical: how it was made)
//   samples 3072
//   -2.8 -2.2               (lower and upper volts, one line a sample from the first)
// The reader takes the keys in any order before "samples" and refuses anything else with the
// line and the reason; a refused file leaves the mask in use as it was.
#pragma once

#include <string>
#include <string_view>

#include "core/analysis/mask.h"

namespace orv::files {

inline constexpr std::string_view kMaskExtension = ".mask";
inline constexpr std::size_t kMaskMaxSamples = 1u << 20;

std::string mask_text(const mask::Mask& mask);
bool write_mask_file(const std::string& path, const mask::Mask& mask);

struct MaskRead {
    bool ok = false;
    std::string message; // "line 7: ..." when refused
    mask::Mask mask;
};
MaskRead read_mask_text(std::string_view text);
MaskRead read_mask_file(const std::string& path);

} // namespace orv::files
