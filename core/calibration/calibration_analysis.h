// SPDX-License-Identifier: MIT
// The calibration data view's statistics of an offset table and the customer's gain adjustment
// ("uadj.vit"): what the windows show and store, without the windows.
#pragma once

#include <optional>
#include <string>

#include "core/scope/scope_context.h"

namespace orv::calibration {

// Per channel (0 = A, 1 = B) and volts/div block; block 7 is never calibrated and reads
// X = 0, Max = 0, Min = 4096, D = 0.
struct CalibrationStatistics {
    int x[2][kOffsetBlocks]{};   // levels 0..253 whose code does not rise to the next level
    int max[2][kOffsetBlocks]{}; // largest nonzero code of levels 0..253, 0 if none
    int min[2][kOffsetBlocks]{}; // smallest nonzero code of levels 0..253, 4096 if none
    int d[2][kOffsetBlocks]{};   // max - min
};
CalibrationStatistics analyse_offsets(const OffsetTable& table);

// "X: ...", "D1: ...", "D2: ...", "Px: ...", "Zx: ...", each number followed by ",".
struct StatisticsLines {
    std::string x, d1, d2, px, zx;
};
StatisticsLines statistics_lines(const CalibrationStatistics& s);

// The calibration analysis: the gain constant returns to 1.0 and the scale follows.
CalibrationStatistics run_calibration_analysis(ScopeContext& ctx);

// ---- customer adjustment

inline constexpr double kUserGainMin = 0.8;
inline constexpr double kUserGainMax = 1.2;
inline constexpr int kUserGainStepsMax = 200; // arrow range -200..200, 0.001 per step

// A factor outside 0.8..1.2 or not a number is taken as 1.0.
double valid_user_gain(double factor);
// The arrow position of a factor, to the nearest step: 1.2 is 200, not the 199 that
// truncating 199.99999999999997 would give.
int user_gain_position(double factor);
// The stored factor, made valid; nullopt when "uadj.vit" cannot be read.
std::optional<double> read_user_gain(const ScopeContext& ctx);
// Stores the factor (made valid) through a temporary file renamed into place, then takes it into
// the scale. False when the file could not be written; the scale is then left as it was.
bool save_user_gain(ScopeContext& ctx, double factor);

} // namespace orv::calibration
