// SPDX-License-Identifier: MIT
// The bus patterns of the simulator: at logic levels with a rise time on the analog inputs, the
// same bits on the logic inputs, and their texts refused where malformed. (Whether the bits make
// a bus a decoder reads is judged by sigrok-cli in tests/cli/cli_decode_test.cpp.)
#include <gtest/gtest.h>

#include "sim/options.h"
#include "sim/signal.h"

namespace orv::sim {
namespace {

TEST(BusPattern, AnalogLevelsFollowTheBitsWithARiseTime) {
    // 1000 baud: the start bit of the first character begins at t = 0.
    const SignalSpec s = *parse_signal("uart:1000:U");
    EXPECT_EQ(s.kind, SignalKind::Pattern);
    EXPECT_DOUBLE_EQ(s.volts(-0.5e-3, 0), kPatternHighV); // idle before the pattern starts
    EXPECT_DOUBLE_EQ(s.volts(0.5e-3, 0), 0.0);            // the start bit, settled
    // 10 us into the first data bit (a 1 of 'U'), a fifth of the way up its 50 us edge.
    const double rising = s.volts(1e-3 + 10e-6, 0);
    EXPECT_GT(rising, 0.0);
    EXPECT_LT(rising, kPatternHighV);
    EXPECT_DOUBLE_EQ(s.volts(1.5e-3, 0), kPatternHighV);
    EXPECT_DOUBLE_EQ(s.lowest(), 0.0);
    EXPECT_DOUBLE_EQ(s.highest(), kPatternHighV);
}

TEST(BusPattern, I2cIdlesHighAndStartsWithSdaFallingUnderAHighClock) {
    const auto lines = *parse_bus("i2c:0x50:A1");
    const double slot = 1.0 / lines[0].frequency_hz; // four slots a bit at 100 kHz
    // Ten idle bits, then the start condition: SCL stays high while SDA falls.
    EXPECT_TRUE(lines[0].level(0.5 * slot) && lines[1].level(0.5 * slot));
    EXPECT_TRUE(lines[0].level(41.5 * slot));
    EXPECT_FALSE(lines[1].level(41.5 * slot));
    EXPECT_FALSE(lines[0].level(43.5 * slot)); // the clock goes low before the first bit
}

TEST(BusPattern, MalformedTextsAreRefused) {
    for (const char* bad : {"i2c:0x50", "i2c:128:A1", "i2c:0x50:A", "i2c:0x50:G1", "spi:", "spi:A1:0", "can:A1",
                            "spi:A1:fast", "i2c:0x50:A1:20000000"}) {
        std::string error;
        EXPECT_FALSE(parse_bus(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(BusPattern, TheBusOptionDrivesTheAnalogAndTheLogicInputs) {
    const ParseResult r = parse_options({"--bus", "spi:A5"});
    ASSERT_TRUE(r.ok) << r.error;
    const InstrumentConfig& in = r.options.devices[0].instrument;
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(in.logic[static_cast<std::size_t>(ch)].kind, LogicKind::Table);
        EXPECT_EQ(in.signal[static_cast<std::size_t>(ch)].kind, SignalKind::Pattern);
    }
    EXPECT_FALSE(parse_options({"--bus", "spi:XY"}).ok);
}

} // namespace
} // namespace orv::sim
