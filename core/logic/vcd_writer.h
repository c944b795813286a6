// SPDX-License-Identifier: MIT
// A logic frame as a Value Change Dump, for waveform viewers and protocol decoders: two one-bit
// wires A and B, changes only. The time unit is the largest 1 / 10 / 100 of a VCD unit that
// divides the sample period of the frame's rate; the external-clock rates have no period and
// count one 1 us step per kept sample (said in a $comment). The trigger position is a $comment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/logic/logic_settings.h"

namespace orv {

struct VcdTimescale {
    uint32_t unit_ns = 0;        // 1, 10, 100, 1000, ...: the $timescale
    uint32_t steps_per_sample = 0;
};

// The timescale for a rate index; external clock: 1 us, one step per sample.
VcdTimescale vcd_timescale(int rate_index);

// `entries` is the frame record (A, B interleaved). The frame ends at floor(sample_count / 8)
// pairs, at the end of `entries` or at an entry of 256, whichever comes first.
// `trigger_sample`, when known, is written as a comment.
std::string logic_frame_to_vcd(const LogicSettings& frame_settings, std::span<const uint16_t> entries,
                               std::optional<int64_t> trigger_sample);

} // namespace orv
