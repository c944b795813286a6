// SPDX-License-Identifier: MIT
#include "core/logic/vcd_writer.h"

#include <algorithm>
#include <cstdio>

#include "core/logic/logic_rates.h"

namespace orv {

namespace {

// Divides by 1000 and stops at seconds. The units vcd_timescale returns are powers of ten, so 1000
// gives "1 us" and 100 gives "100 ns".
std::string timescale_text(uint32_t unit_ns) {
    static constexpr const char* kUnits[] = {"ns", "us", "ms", "s"};
    int u = 0;
    while (unit_ns >= 1000 && u < 3) {
        unit_ns /= 1000;
        ++u;
    }
    return std::to_string(unit_ns) + " " + kUnits[u];
}

} // namespace

// The unit grows by tens while ten times it still fits in and divides the period. A 500 ns period
// gives unit 100 and 5 steps, 20 ns gives 10 and 2, and 1000 ns gives 1000 and 1.
VcdTimescale vcd_timescale(int rate_index) {
    const uint32_t period = logic_rate(rate_index).period_ns;
    // External clock or a zero period: 1 us per step, one step per sample.
    if (is_external_clock_rate(rate_index) || period == 0) return {1000, 1};
    uint32_t unit = 1;
    while (unit <= period / 10 && period % (unit * 10) == 0) unit *= 10;
    return {unit, period / unit};
}

std::string logic_frame_to_vcd(const LogicSettings& frame_settings, std::span<const uint16_t> entries,
                               std::optional<int64_t> trigger_sample) {
    const int rate = frame_settings.rate_index;
    const VcdTimescale ts = vcd_timescale(rate);
    const bool external = is_external_clock_rate(rate);

    // Each entry holds eight samples of one channel, so sample_count / 8 pairs, capped by the
    // entries given. A count of zero or less keeps nothing.
    std::size_t pairs = std::min<std::size_t>(frame_settings.sample_count > 0 ? frame_settings.sample_count / 8 : 0,
                                              entries.size() / 2);
    // An entry above 255 in either channel ends the frame at that pair.
    for (std::size_t k = 0; k < pairs; ++k)
        if (entries[2 * k] > 255 || entries[2 * k + 1] > 255) {
            pairs = k;
            break;
        }
    const std::size_t samples = 8 * pairs;

    std::string out;
    out.reserve(512 + samples * 8);
    out += "$version ORV_5800 logic analyser $end\n";
    out += "$comment sample rate ";
    out += logic_rate(rate).knob_text;
    if (external)
        out += ": external clock on channel A, one 1 us step per kept sample (no real time)";
    out += " $end\n";
    out += "$timescale " + timescale_text(ts.unit_ns) + " $end\n";
    out += "$scope module logic $end\n$var wire 1 ! A $end\n$var wire 1 \" B $end\n$upscope $end\n";
    // In the header: some readers take no $comment among the value changes.
    if (trigger_sample && *trigger_sample >= 0 && static_cast<std::size_t>(*trigger_sample) < samples)
        out += "$comment trigger at sample " + std::to_string(*trigger_sample) + ", time " +
               std::to_string(*trigger_sample * ts.steps_per_sample) + " $end\n";
    out += "$enddefinitions $end\n";

    // Starting at -1 makes the first sample differ on both wires, so sample 0 always writes both
    // initial values inside $dumpvars.
    int last_a = -1, last_b = -1;
    char line[48];
    for (std::size_t i = 0; i < samples; ++i) {
        const std::size_t k = i / 8;
        // Bit 7 is the earliest sample, so sample 11 is bit 4 of the second pair.
        const int shift = 7 - static_cast<int>(i % 8);
        const int a = entries[2 * k] >> shift & 1;
        const int b = entries[2 * k + 1] >> shift & 1;
        if (a == last_a && b == last_b) continue;
        std::snprintf(line, sizeof line, "#%llu\n", static_cast<unsigned long long>(i * ts.steps_per_sample));
        out += line;
        if (i == 0) out += "$dumpvars\n";
        if (a != last_a) out += a ? "1!\n" : "0!\n";
        if (b != last_b) out += b ? "1\"\n" : "0\"\n";
        if (i == 0) out += "$end\n";
        last_a = a;
        last_b = b;
    }
    // The last sample lasts one period too.
    std::snprintf(line, sizeof line, "#%llu\n", static_cast<unsigned long long>(samples * ts.steps_per_sample));
    if (samples) out += line;
    return out;
}

} // namespace orv
