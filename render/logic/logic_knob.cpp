// SPDX-License-Identifier: MIT
#include "render/logic/logic_knob.h"

#include "render/knob_render.h"

#include <algorithm>
#include <cmath>

namespace orv::render {
namespace {

// One degree in radians, built from kTwoPi so that sector and needle angles share its rounding.
constexpr double kDegree = kTwoPi / 360.0;
constexpr int kSectors = 18;

} // namespace

// The angle comes from acos of dx over the distance and is mirrored past pi when the pointer is
// below the centre (rows grow downward); 2.8648 is 18 / 2pi, so each 20 degrees is one sector. A
// pointer due right of centre gives angle 0 and sector 0.
std::optional<int> logic_knob_sector(int x, int y) {
    const double dx = x - kLogicKnobSize / 2;
    const double dy = y - kLogicKnobSize / 2;
    const auto r2 = static_cast<long long>(dx * dx + dy * dy);
    if (r2 <= 40 || r2 > 10000) return std::nullopt;
    double theta = std::acos(std::clamp(dx / std::sqrt(static_cast<double>(r2)), -1.0, 1.0));
    if (dy > 0) theta = kTwoPi - theta;
    return std::clamp(static_cast<int>(theta * 2.864788976191943), 0, kSectors - 1);
}

std::optional<LogicKnobChoice> logic_knob_choice(int sector) {
    if (sector < 0 || sector >= kSectors) return std::nullopt;
    // Sector 0 (0 to 20 degrees) selects rate 3. Sector 15 wraps to rate 0, and sectors 12 to 14
    // give 15 to 17, the three without a rate.
    int index = (sector + 3) % kSectors;
    double angle = (sector + 0.5) * 20 * kDegree;
    if (index == 16) return std::nullopt;
    // Sector 12 moves back one sector to rate 14's 230 degrees, and sector 14 moves forward to 310
    // degrees, the same as rate 0's -50.
    if (index == 15) {
        index = 14;
        angle -= 20 * kDegree;
    } else if (index == 17) {
        index = 0;
        angle += 20 * kDegree;
    }
    return LogicKnobChoice{index, angle};
}

// Rate 3 gives 10 degrees, the middle of sector 0, which matches logic_knob_choice.
double logic_knob_angle(int index) { return (index - 2.5) * 20 * kDegree; }

} // namespace orv::render
