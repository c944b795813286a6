// SPDX-License-Identifier: MIT
// The logic trigger pattern as the user writes it: eight characters X / 1 / 0, bit 7 (the
// earliest sample) first, or the eight buttons of the setup dialog (index 0 = bit 0, each
// 0 "0", 1 "1", 2 "X").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/logic/logic_settings.h"

namespace orv {

struct TriggerPattern {
    int16_t mask = 0;  // bits that must match
    int16_t value = 0; // their values
    bool operator==(const TriggerPattern&) const = default;
};

inline constexpr uint8_t kTriggerBitZero = 0;
inline constexpr uint8_t kTriggerBitOne = 1;
inline constexpr uint8_t kTriggerBitAny = 2;
using TriggerBits = std::array<uint8_t, 8>; // [0] = bit 0
inline constexpr TriggerBits kAllTriggerBitsAny{2, 2, 2, 2, 2, 2, 2, 2};

// "X1XXXXX0" -> mask 0x41, value 0x40. Exactly eight of X/x/1/0, else nothing.
std::optional<TriggerPattern> parse_trigger_byte(std::string_view text);
// The eight-character form, bit 7 first; bits outside the mask read "X".
std::string trigger_byte_text(TriggerPattern pattern);

// The buttons' pattern (mask: every bit not "X"; value: every bit "1") and back.
TriggerPattern pattern_from_bits(const TriggerBits& bits);
TriggerBits bits_from_pattern(TriggerPattern pattern);

// A button's caption "0", "1" or "X", and the state a click steps to: X -> 1 -> 0 -> X.
std::string_view trigger_bit_caption(uint8_t state);
constexpr uint8_t next_trigger_bit_state(uint8_t state) {
    return state == kTriggerBitAny ? kTriggerBitOne : (state == kTriggerBitOne ? kTriggerBitZero : kTriggerBitAny);
}

// What "OK" of the setup dialog stores for a trigger mode: the edge patterns for modes 0 and 1
// (the buttons are ignored), the buttons' pattern for mode 2.
TriggerPattern trigger_pattern_for_mode(int16_t trigger_mode, const TriggerBits& bits);

} // namespace orv
