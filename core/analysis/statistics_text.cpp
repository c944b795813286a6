// SPDX-License-Identifier: MIT
#include "core/analysis/statistics_text.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/analysis/measurement_statistics.h"

namespace orv {

std::string stat_item_caption(int item) {
    static constexpr std::array<std::string_view, kStatQuantities> kNames = {
        "Vavg", "Vrms", "Vmax", "Vmin", "Vpp", "Freq", "Period", "+Width", "Duty"};
    std::string s = stat_channel(item) == 0 ? "A: " : "B: ";
    s += kNames[static_cast<std::size_t>(stat_quantity(item))];
    return s;
}

std::string format_stat_value(double value, std::string_view unit) {
    if (!has_value(value)) return "----";
    static constexpr std::array<const char*, 9> kPrefixes = {"p", "n", "u", "m", "", "k", "M", "G", "T"};
    int exponent = 0; // of 1000
    if (unit != "%" && value != 0.0 && std::isfinite(value)) {
        exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3.0));
        exponent = std::clamp(exponent, -4, 4);
    }
    double scaled = value / std::pow(1000.0, exponent);
    // Five significant digits; a value that rounds up to the next thousand takes the next prefix.
    int whole = scaled == 0.0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(scaled)))) + 1;
    int decimals = std::clamp(5 - whole, 0, 4);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, scaled);
    if (unit != "%" && exponent < 4 && std::fabs(std::strtod(buffer, nullptr)) >= 1000.0) {
        ++exponent;
        scaled = value / std::pow(1000.0, exponent);
        decimals = 4;
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, scaled);
    }
    std::string s = buffer;
    // "-0.0000" reads as zero.
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    s += ' ';
    s += kPrefixes[static_cast<std::size_t>(exponent + 4)];
    s += unit;
    return s;
}

} // namespace orv
