// SPDX-License-Identifier: MIT
// The sample-rate knob: sectors around the centre and the rates they select.
#include "render/logic/logic_knob.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orv::render;

namespace {

// The pointer at `degrees` (counter-clockwise from three o'clock) and `radius` from the centre.
std::optional<int> sector_at(double degrees, double radius) {
    const double a = degrees * M_PI / 180;
    return logic_knob_sector(static_cast<int>(std::lround(130 + radius * std::cos(a))),
                             static_cast<int>(std::lround(130 - radius * std::sin(a))));
}

} // namespace

TEST(LogicKnob, SectorsOfTwentyDegreesInsideTheRing) {
    for (int s = 0; s < 18; ++s) EXPECT_EQ(sector_at(s * 20 + 10, 60), s) << s;
    EXPECT_FALSE(sector_at(45, 6).has_value());    // 6 * 6 = 36 <= 40
    EXPECT_FALSE(sector_at(45, 101).has_value());  // beyond radius 100
    EXPECT_EQ(sector_at(0.5, 99), 0);
    EXPECT_EQ(sector_at(359.5, 99), 17);
    EXPECT_EQ(logic_knob_sector(230, 130), 0);     // exactly at three o'clock, radius 100
}

TEST(LogicKnob, IndexMapping) {
    // Each rate sits at (index - 2.5) x 20 degrees.
    for (int index = 0; index <= 14; ++index) {
        const int sector = (index + 15) % 18;
        const auto c = logic_knob_choice(sector);
        ASSERT_TRUE(c.has_value()) << index;
        EXPECT_EQ(c->index, index);
        EXPECT_NEAR(std::remainder(c->angle - logic_knob_angle(index), 2 * M_PI), 0, 1e-6) << index;
    }
    // The three sectors without a rate: 15 -> "High Ext." (needle 20 degrees back), 17 ->
    // "100MS/S" (20 degrees on), 16 -> nothing.
    const auto high = logic_knob_choice(12);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->index, 14);
    EXPECT_NEAR(high->angle * 180 / M_PI, 230, 1e-6);
    const auto first = logic_knob_choice(14);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0);
    EXPECT_NEAR(first->angle * 180 / M_PI, 310, 1e-6);
    EXPECT_FALSE(logic_knob_choice(13).has_value());
    EXPECT_FALSE(logic_knob_choice(18).has_value());
    EXPECT_FALSE(logic_knob_choice(-1).has_value());
    // The press that entering logic mode simulates selects "100MS/S".
    const auto start = logic_knob_sector(175, 185);
    ASSERT_TRUE(start);
    EXPECT_EQ(logic_knob_choice(*start)->index, 0);
}
