// SPDX-License-Identifier: MIT
// The frames as the decoders read them: logic records unpacked in time order, analog inputs
// turned into bits with hysteresis, and the samplerates that go with them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/decode/decode_feed.h"
#include "core/decode/sources.h"

namespace orv::decode {
namespace {

TEST(LogicRecord, UnpacksEarliestSampleFirstAndStopsAtTheEnd) {
    // A byte 0b10000001 on A, 0b01000000 on B, then the end-of-data code.
    const std::vector<uint16_t> record{0x81, 0x40, 256, 0};
    std::vector<uint8_t> out;
    unpack_logic(record, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{kBitA, kBitB, 0, 0, 0, 0, 0, kBitA}));
}

// Codes of one input (B follows at mid-scale, steady) from volts at 1 V/div, position 0.
std::vector<uint16_t> pairs_of(const std::vector<double>& volts) {
    std::vector<uint16_t> p;
    for (const double v : volts) {
        p.push_back(static_cast<uint16_t>(std::lround(127 - v * 25.0)));
        p.push_back(127);
    }
    return p;
}

std::string bits_of(const std::vector<uint8_t>& samples) {
    std::string s;
    for (const uint8_t b : samples) s += (b & kBitA) ? '1' : '0';
    return s;
}

TEST(Threshold, HysteresisAroundTheLevel) {
    AnalogScaling sc;
    sc.volts_per_div = {1.0, 1.0};
    struct Case {
        const char* what;
        Threshold level;
        std::vector<double> volts;
        const char* bits;
        bool transitions;
    };
    const Case cases[] = {
        // Automatic: the middle is 1.65 V, the band a tenth of 3.3 V around it: 1.5 V does not
        // bring a high input down, nor 1.8 V a low one up.
        {"auto", {}, {0, 3.3, 1.5, 1.8, 0, 1.8, 3.3}, "0111001", true},
        // A level of 1 V with the same band.
        {"level", {false, 1.0}, {0, 1.1, 1.2, 0.9, 0.8, 3.3, 0}, "0011010", true},
        // Noise of a few codes on a steady level is no signal.
        {"steady", {}, {3.30, 3.36, 3.26, 3.34, 3.30}, "11111", false},
        {"steady low", {}, {0.02, 0.0, 0.06, 0.0}, "0000", false},
    };
    for (const Case& c : cases) {
        Thresholder t;
        std::vector<uint8_t> out;
        t.convert(pairs_of(c.volts), sc, {c.level, Threshold{}}, true, out);
        EXPECT_EQ(bits_of(out), c.bits) << c.what;
        EXPECT_EQ(t.no_transitions(0), !c.transitions) << c.what;
    }
}

TEST(Threshold, AStreamKeepsItsStateAndExtremesFromPacketToPacket) {
    AnalogScaling sc;
    Thresholder t;
    std::vector<uint8_t> out;
    // The first packet swings fully; the second sits in the band and keeps the last bit.
    t.convert(pairs_of({0, 3.3, 0, 3.3}), sc, {}, false, out);
    t.convert(pairs_of({1.6, 1.7, 1.6}), sc, {}, false, out);
    EXPECT_EQ(bits_of(out), "0101111");
}

TEST(Samplerate, FollowsTheTimeBaseAndTheLogicRate) {
    // 2500 samples over ten divisions of 1 ms; a streamed time base's packets hold five times
    // the frame's samples at 50 ms/div (step 10).
    EXPECT_DOUBLE_EQ(analog_samplerate(7, 1), 250000.0);
    EXPECT_DOUBLE_EQ(analog_samplerate(12, 1), 5000.0);
    EXPECT_DOUBLE_EQ(analog_samplerate(12, 1, true), 25000.0);
    EXPECT_DOUBLE_EQ(logic_samplerate(6), 1e6);
    EXPECT_DOUBLE_EQ(logic_samplerate(13), 0.0);
    FrameSource stream{.logic = true, .rate_index = 10};
    EXPECT_DOUBLE_EQ(source_samplerate(stream, true), 400000.0);
}

} // namespace
} // namespace orv::decode
