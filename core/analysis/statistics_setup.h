// SPDX-License-Identifier: MIT
// The measurement statistics' choices in the window: a small text file of their own in the
// program folder's setup/, one "name=value" line per choice, so the fixed-size preference and
// mode files keep their layout. A missing file, or a value this program does not know, leaves the
// default.
#pragma once

#include <string_view>

#include "core/scope/program_folder.h"

namespace orv {

inline constexpr std::string_view kStatisticsSetupFile = "statistics.cfg";

// The trend window's spans: the last minute, ten minutes, an hour, or everything kept.
enum class TrendSpan : int { Minute = 0, TenMinutes, Hour, All };
inline constexpr int kTrendSpans = 4;
// The span's length in seconds; 0 for All.
double trend_span_seconds(TrendSpan span);

inline constexpr int kMinHistogramBins = 5;
inline constexpr int kMaxHistogramBins = 200;

struct StatisticsSetup {
    bool panel = false; // the measurement panel's "Statistics" switch
    TrendSpan span = TrendSpan::All;
    int bins = 40;
    bool operator==(const StatisticsSetup&) const = default;
};

StatisticsSetup read_statistics_setup(const ProgramFolder& folder);
// Written beside and renamed over the old file. False when the write failed (the old file stays).
bool save_statistics_setup(const ProgramFolder& folder, const StatisticsSetup& setup);

} // namespace orv
