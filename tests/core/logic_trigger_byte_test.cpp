// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "core/logic/logic_rates.h"
#include "core/logic/trigger_byte.h"
#include "core/logic/vcd_writer.h"

using namespace orv;

// A pattern is {mask, value}. A mask bit is set where the bit must be 0 or 1, and a value bit
// where it must be 1. In "X1XXXXX0" bit 6 is 1 and bit 0 is 0, giving mask 0x41 and value 0x40.
TEST(TriggerByte, ButtonsAndTextGiveTheSamePattern) {
    // Buttons left to right are bits 7..0: X, 1, X, X, X, X, X, 0.
    const TriggerBits bits{kTriggerBitZero, 2, 2, 2, 2, 2, kTriggerBitOne, 2};
    EXPECT_EQ(pattern_from_bits(bits), (TriggerPattern{0x41, 0x40}));
    EXPECT_EQ(parse_trigger_byte("X1XXXXX0"), (TriggerPattern{0x41, 0x40}));
    EXPECT_EQ(trigger_byte_text({0x41, 0x40}), "X1XXXXX0");
    EXPECT_EQ(bits_from_pattern({0x41, 0x40}), bits);
    EXPECT_EQ(parse_trigger_byte("xxxxxxxx"), (TriggerPattern{0, 0}));
    EXPECT_EQ(parse_trigger_byte("10100101"), (TriggerPattern{0xFF, 0xA5}));
    // Refused: empty text, seven or nine characters, a digit other than 0 or 1, and a space.
    for (const char* bad : {"", "X1XXXXX", "X1XXXXX00", "X1XXXXX2", "X1XX XX0"})
        EXPECT_FALSE(parse_trigger_byte(bad)) << bad;
}

TEST(TriggerByte, ModesAndButtonCycle) {
    const TriggerBits bits{kTriggerBitZero, 2, 2, 2, 2, 2, kTriggerBitOne, 2};
    // The edge modes ignore the buttons and always use bits 7 and 6 (mask 0xC0): value 0x40 for a
    // positive edge and 0x80 for a negative one. Only byte mode takes the pattern from the
    // buttons.
    EXPECT_EQ(trigger_pattern_for_mode(kLogicTriggerPositiveEdge, bits), (TriggerPattern{0xC0, 0x40}));
    EXPECT_EQ(trigger_pattern_for_mode(kLogicTriggerNegativeEdge, bits), (TriggerPattern{0xC0, 0x80}));
    EXPECT_EQ(trigger_pattern_for_mode(kLogicTriggerByte, bits), (TriggerPattern{0x41, 0x40}));
    // Starting from Any, the cycle goes X, 1, 0 and back to X, three states in all.
    uint8_t s = kTriggerBitAny;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        seen += trigger_bit_caption(s);
        s = next_trigger_bit_state(s);
    }
    EXPECT_EQ(seen, "X10X");
}

TEST(LogicSettingsCreation, EveryRunStartsFromTheDefaults) {
    LogicSettings live{};
    live.rate_index = 9;
    live.zoom = 8.0;
    live.trigger_mode = kLogicTriggerByte;
    live.trigger_mask = 0xFF;
    live.sample_count = 800;
    live.reserved_2c[1] = 7;
    LogicSettings frame{};
    // The run fields are reset to the creation defaults while sample_count and the reserved bytes
    // survive. frame then has to match live byte for byte.
    apply_logic_creation_defaults(live, frame);
    EXPECT_EQ(live.rate_index, 0);
    EXPECT_EQ(live.zoom, 1.0);
    EXPECT_EQ(live.trigger_mode, kLogicTriggerPositiveEdge);
    EXPECT_EQ(live.trigger_mask, 0xC0);
    EXPECT_EQ(live.trigger_value, 0x40);
    EXPECT_EQ(live.sample_count, 800) << "survives";
    EXPECT_EQ(live.reserved_2c[1], 7) << "survives";
    EXPECT_EQ(std::memcmp(&live, &frame, sizeof live), 0);
}

TEST(VcdTimescale, LargestUnitDividingThePeriod) {
    struct Case {
        int rate;
        uint32_t unit_ns, steps;
    } cases[] = {{0, 10, 1}, {1, 10, 2}, {2, 10, 4}, {3, 100, 1}, {5, 100, 4},
                 {6, 1000, 1}, {9, 10000, 1}, {12, 100000, 1}, {13, 1000, 1}, {14, 1000, 1}};
    for (const auto& c : cases) {
        const VcdTimescale t = vcd_timescale(c.rate);
        EXPECT_EQ(t.unit_ns, c.unit_ns) << c.rate;
        EXPECT_EQ(t.steps_per_sample, c.steps) << c.rate;
    }
}
