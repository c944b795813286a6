// SPDX-License-Identifier: MIT
#include "core/calibration/calibration_analysis.h"

#include <cmath>

#include "core/scope/setup_files.h"

namespace orv::calibration {

namespace {
// Block 7 is skipped, so its statistics stay X 0, Max 0, Min kNoCode and D 0.
constexpr int kUnusedBlock = 7;
// Starting value for each minimum; it is left in place when a block has no nonzero code.
constexpr int kNoCode = 4096;

// Every value gets a trailing comma, so {3, 5} appends "3,5," and a count of 0 appends nothing.
void append_numbers(std::string& line, const int* values, int count) {
    for (int i = 0; i < count; ++i) {
        line += std::to_string(values[i]);
        line += ',';
    }
}
} // namespace

// For each channel and block, levels 0..253 are each compared with the level above, so index 254
// is read too. Codes 10, 10, 12 add one to x at level 0 (10 >= 10) and none at level 1. Zero codes
// count toward x but are left out of max and min.
CalibrationStatistics analyse_offsets(const OffsetTable& table) {
    CalibrationStatistics s;
    for (int c = 0; c < 2; ++c)
        for (int v = 0; v < kOffsetBlocks; ++v) {
            int x = 0, hi = 0, lo = kNoCode;
            if (v != kUnusedBlock) {
                for (int m = 0; m <= 253; ++m) {
                    const int code = table.entries[v][m][c];
                    if (code >= table.entries[v][m + 1][c]) ++x;
                    if (code != 0) {
                        hi = std::max(hi, code);
                        lo = std::min(lo, code);
                    }
                }
            }
            s.x[c][v] = x;
            s.max[c][v] = hi;
            s.min[c][v] = lo;
            // If every code of a calibrated block is 0, hi stays 0 and lo stays 4096, so d comes
            // out -4096.
            s.d[c][v] = v == kUnusedBlock ? 0 : hi - lo;
        }
    return s;
}

// X holds all blocks of A, then " * ", then all blocks of B. D1, D2, Px and Zx hold only blocks
// 0..2. Px and Zx run A's three numbers straight into B's.
StatisticsLines statistics_lines(const CalibrationStatistics& s) {
    StatisticsLines l;
    l.x = "X: ";
    append_numbers(l.x, s.x[0], kOffsetBlocks);
    l.x += " * ";
    append_numbers(l.x, s.x[1], kOffsetBlocks);
    l.d1 = "D1: ";
    append_numbers(l.d1, s.d[0], 3);
    l.d2 = "D2: ";
    append_numbers(l.d2, s.d[1], 3);
    l.px = "Px: ";
    append_numbers(l.px, s.max[0], 3);
    append_numbers(l.px, s.max[1], 3);
    l.zx = "Zx: ";
    append_numbers(l.zx, s.min[0], 3);
    append_numbers(l.zx, s.min[1], 3);
    return l;
}

CalibrationStatistics run_calibration_analysis(ScopeContext& ctx) {
    // The constant is set to 1.0 before the scale is recomputed, so the new scale is computed
    // without the old constant.
    ctx.cal_constant = 1.0;
    recompute_scale(ctx);
    return analyse_offsets(ctx.offset_table);
}

double valid_user_gain(double factor) {
    // NaN needs its own test because every comparison with NaN is false. The bounds are inclusive:
    // 0.8 and 1.2 are kept.
    return (std::isnan(factor) || factor > kUserGainMax || factor < kUserGainMin) ? 1.0 : factor;
}

int user_gain_position(double factor) { return static_cast<int>(std::lround((factor - 1.0) * 1000.0)); }

std::optional<double> read_user_gain(const ScopeContext& ctx) {
    double f = 0.0;
    // A failed read gives nullopt, while a readable value outside the range comes back as 1.0.
    if (read_record(ctx.program_folder.setup_file(kUserAdjustFile), f).status != SetupStatus::Ok) return std::nullopt;
    return valid_user_gain(f);
}

bool save_user_gain(ScopeContext& ctx, double factor) {
    const double f = valid_user_gain(factor);
    if (!write_record(ctx.program_folder.setup_file(kUserAdjustFile), f)) return false;
    // The context and the scale change only after the file is written, so a failed write leaves
    // both as they were.
    ctx.user_gain_adjust = f;
    recompute_scale(ctx);
    return true;
}

} // namespace orv::calibration
