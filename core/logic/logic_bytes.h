// SPDX-License-Identifier: MIT
// Reading a logic record (entries 2k: channel A byte k, 2k + 1: channel B byte k; bit 7 is the
// earliest of a byte's eight samples): one sample, and the eight samples from any bit as a byte,
// as the data-byte read-out groups them.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/logic/logic_settings.h"

namespace orv {

constexpr int logic_sample(const uint16_t* record, int channel, uint32_t i) {
    return (record[2 * (i / 8) + static_cast<uint32_t>(channel)] >> (7 - i % 8)) & 1;
}

// Samples bit .. bit + 7 of a channel, the first in bit 7: byte[k] x 256 + byte[k + 1] shifted
// right by 8 - bit mod 8, k = bit / 8. Reads entry 2(k + 1) + channel: the record must hold it
// (or end in 256s there). Nothing when either entry is the end-of-data code.
constexpr std::optional<uint8_t> logic_byte_at(const uint16_t* record, int channel, uint32_t bit) {
    const uint32_t k = bit / 8;
    const uint16_t hi = record[2 * k + static_cast<uint32_t>(channel)];
    const uint16_t lo = record[2 * (k + 1) + static_cast<uint32_t>(channel)];
    if (hi > 255 || (bit % 8 != 0 && lo > 255)) return std::nullopt;
    const uint32_t word = hi * 256u + (lo & 0xFF);
    return static_cast<uint8_t>(word >> (8 - bit % 8));
}

// The trigger sample of a frame captured with the trigger in the middle of the centred view (as
// the captures and "Trig & View At Center" place it): the middle of the frame, corrected by the
// fine trigger offset. A data file keeps no view position, so nothing better is known.
inline int64_t centred_trigger_sample(const LogicSettings& frame_settings) {
    const double shift = frame_settings.trigger_fine_offset * frame_settings.zoom;
    const int64_t middle = frame_settings.sample_count > 0 ? frame_settings.sample_count / 2 : 0;
    return std::isfinite(shift) ? middle + static_cast<int64_t>(shift) : middle;
}

} // namespace orv
