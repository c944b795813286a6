// SPDX-License-Identifier: MIT
#include "core/logic/trigger_byte.h"

namespace orv {

// Character i sets bit 7 - i, so the first character is bit 7. For example, "1XXXXXX0" gives mask
// 0x81 and value 0x80. A wrong length or any other character returns nothing, never a partial
// pattern.
std::optional<TriggerPattern> parse_trigger_byte(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    TriggerPattern p;
    for (int i = 0; i < 8; ++i) {
        const int bit = 7 - i;
        switch (text[static_cast<std::size_t>(i)]) {
        case 'X': case 'x': break;
        // '1' sets the bit in both mask and value, '0' only in the mask, and an X leaves both
        // clear.
        case '1': p.mask = static_cast<int16_t>(p.mask | 1 << bit); p.value = static_cast<int16_t>(p.value | 1 << bit); break;
        case '0': p.mask = static_cast<int16_t>(p.mask | 1 << bit); break;
        default: return std::nullopt;
        }
    }
    return p;
}

// Only masked bits are written, so value bits outside the mask never show. Mask 0x41 with value
// 0x40 reads "X1XXXXX0".
std::string trigger_byte_text(TriggerPattern pattern) {
    std::string s(8, 'X');
    for (int bit = 7; bit >= 0; --bit)
        if (pattern.mask & 1 << bit) s[static_cast<std::size_t>(7 - bit)] = (pattern.value & 1 << bit) ? '1' : '0';
    return s;
}

// Button index b is bit b itself, the reverse of the text order. Any state other than
// kTriggerBitAny sets the mask bit, and only kTriggerBitOne sets the value bit.
TriggerPattern pattern_from_bits(const TriggerBits& bits) {
    TriggerPattern p;
    for (int b = 0; b < 8; ++b) {
        const uint8_t state = bits[static_cast<std::size_t>(b)];
        if (state == kTriggerBitAny) continue;
        p.mask = static_cast<int16_t>(p.mask | 1 << b);
        if (state == kTriggerBitOne) p.value = static_cast<int16_t>(p.value | 1 << b);
    }
    return p;
}

TriggerBits bits_from_pattern(TriggerPattern pattern) {
    TriggerBits bits = kAllTriggerBitsAny;
    for (int b = 0; b < 8; ++b)
        if (pattern.mask & 1 << b) bits[static_cast<std::size_t>(b)] = (pattern.value & 1 << b) ? kTriggerBitOne : kTriggerBitZero;
    return bits;
}

// Any state other than zero or one reads "X".
std::string_view trigger_bit_caption(uint8_t state) {
    return state == kTriggerBitZero ? "0" : (state == kTriggerBitOne ? "1" : "X");
}

// Both edge patterns fix bits 7 and 6, the two earliest samples. Positive is 0 then 1 (value 0x40)
// and negative is 1 then 0 (0x80). Every other mode number takes the buttons.
TriggerPattern trigger_pattern_for_mode(int16_t trigger_mode, const TriggerBits& bits) {
    if (trigger_mode == kLogicTriggerPositiveEdge) return {kLogicEdgeMask, kLogicPositiveEdgeValue};
    if (trigger_mode == kLogicTriggerNegativeEdge) return {kLogicEdgeMask, kLogicNegativeEdgeValue};
    return pattern_from_bits(bits);
}

} // namespace orv
