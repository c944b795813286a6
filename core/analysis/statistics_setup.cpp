// SPDX-License-Identifier: MIT
#include "core/analysis/statistics_setup.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <span>
#include <string>

#include "core/scope/setting_lines.h"

namespace orv {
namespace {

// Indexed by `TrendSpan`'s integer value, so the order must match the enum's order from `Minute`
// to `All`; these words are both what is written and the only words accepted on reading.
constexpr std::array<std::string_view, kTrendSpans> kSpanNames = {"minute", "10-minutes", "hour", "all"};

} // namespace

// `All`, and any value outside the enum, fall out of the switch and give 0.
double trend_span_seconds(TrendSpan span) {
    switch (span) {
    case TrendSpan::Minute: return 60.0;
    case TrendSpan::TenMinutes: return 600.0;
    case TrendSpan::Hour: return 3600.0;
    case TrendSpan::All: break;
    }
    return 0.0;
}

StatisticsSetup read_statistics_setup(const ProgramFolder& folder) {
    StatisticsSetup setup;
    // Each line found overwrites the field, so when a name appears twice the later line wins;
    // lines may come in any order.
    for_each_setting(read_setting_file(folder.setup_file(kStatisticsSetupFile)),
                     [&](std::string_view name, std::string_view value) {
                         if (name == "panel") {
                             // Any word but "on" or "off" leaves the value from earlier lines or
                             // the default.
                             if (value == "on") setup.panel = true;
                             else if (value == "off") setup.panel = false;
                         } else if (name == "span") {
                             // Only an exact match of one of the four words changes the span; an
                             // unknown word leaves it unchanged.
                             for (int i = 0; i < kTrendSpans; ++i)
                                 if (value == kSpanNames[static_cast<std::size_t>(i)])
                                     setup.span = static_cast<TrendSpan>(i);
                         } else if (name == "bins") {
                             int bins = 0;
                             // The whole value must parse: "40x" fails the end check, and "-3" or
                             // "300" parse but fall outside 5..200, so each keeps the earlier
                             // value.
                             const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), bins);
                             if (ec == std::errc() && ptr == value.data() + value.size() &&
                                 bins >= kMinHistogramBins && bins <= kMaxHistogramBins)
                                 setup.bins = bins;
                         }
                     });
    return setup;
}

bool save_statistics_setup(const ProgramFolder& folder, const StatisticsSetup& setup) {
    // Writes the three lines in a fixed order, each in the form that the reader accepts.
    std::string text = "panel=";
    text += setup.panel ? "on" : "off";
    text += "\nspan=";
    // Indexes by the enum's value, so `setup.span` must be one of the four spans.
    text += kSpanNames[static_cast<std::size_t>(setup.span)];
    text += "\nbins=" + std::to_string(setup.bins) + "\n";
    // The result is whatever the atomic write reports; no text is checked here.
    return write_raw_file_atomic(folder.setup_file(kStatisticsSetupFile), std::as_bytes(std::span(text)));
}

} // namespace orv
