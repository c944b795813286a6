// SPDX-License-Identifier: MIT
#include "core/analysis/statistics_text.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/analysis/measurement_statistics.h"

namespace orv {

// The channel prefix comes from `stat_channel` (0 is A, any other value is B), and the name comes
// from `stat_quantity`, which must be below `kStatQuantities`.
std::string stat_item_caption(int item) {
    static constexpr std::array<std::string_view, kStatQuantities> kNames = {
        "Vavg", "Vrms", "Vmax", "Vmin", "Vpp", "Freq", "Period", "+Width", "Duty"};
    std::string s = stat_channel(item) == 0 ? "A: " : "B: ";
    s += kNames[static_cast<std::size_t>(stat_quantity(item))];
    return s;
}

namespace {

// Exponents -4..4 of 1000, from pico to tera; the index is the exponent plus 4, so the empty
// prefix sits at 4.
constexpr std::array<const char*, 9> kPrefixes = {"p", "n", "u", "m", "", "k", "M", "G", "T"};

// Valid only for exponents in -4..4, since anything else indexes past the table.
SiScale scale_of(int exponent) { return {std::pow(1000.0, exponent), kPrefixes[static_cast<std::size_t>(exponent + 4)]}; }

} // namespace

SiScale si_scale(double magnitude, std::string_view unit) {
    // Percent, zero, negative, NaN and infinite magnitudes all take the default factor of 1 and no
    // prefix.
    if (unit == "%" || !(magnitude > 0.0) || !std::isfinite(magnitude)) return {};
    // 12300 gives log10 ≈ 4.09, and 4.09 / 3 floors to 1, so the factor is 1000 and the prefix
    // "k"; 0.0123 gives -1.91 / 3, which floors to -1, so the prefix is "m".
    return scale_of(std::clamp(static_cast<int>(std::floor(std::log10(magnitude) / 3.0)), -4, 4));
}

std::string format_stat_value(double value, std::string_view unit) {
    if (!has_value(value)) return "----";
    SiScale scale = si_scale(std::fabs(value), unit);
    // Five significant digits; a value that rounds up to the next thousand takes the next prefix.
    const auto print = [&](char* buffer, std::size_t size) {
        const double scaled = value / scale.factor;
        // `whole` is the count of digits before the point: 12.3 gives 2, so 3 decimals print as
        // "12.300"; 0.5 gives 0, and 5 decimals are clamped to 4; zero is treated as one digit.
        const int whole = scaled == 0.0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(scaled)))) + 1;
        std::snprintf(buffer, size, "%.*f", std::clamp(5 - whole, 0, 4), scaled);
    };
    char buffer[48];
    print(buffer, sizeof buffer);
    // 999.996 Hz first prints as "1000.00", so it moves to "k": 0.999996 has `whole` 0, and with 4
    // decimals it prints "1.0000 kHz"; at tera no larger prefix exists, so the first text stays.
    if (unit != "%" && std::fabs(std::strtod(buffer, nullptr)) >= 1000.0 && scale.factor < 1e12) {
        // Recovers the exponent from the factor (1000 gives 1, 1 gives 0) and moves up one.
        scale = scale_of(static_cast<int>(std::lround(std::log10(scale.factor) / 3.0)) + 1);
        print(buffer, sizeof buffer);
    }
    std::string s = buffer;
    // "-0.0000" reads as zero.
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    s += ' ';
    s += scale.prefix;
    s += unit;
    return s;
}

} // namespace orv
