// SPDX-License-Identifier: MIT
#include "core/files/capture.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/calibration/calibration_data.h"
#include "core/logic/logic_bytes.h"
#include "core/logic/logic_rates.h"
#include "core/scope/acquisition.h"
#include "core/scope/tables.h"

namespace orv::files {
namespace {

// Builds the exported Capture from raw frames. Scope frames become two volt channels through the
// calibration conversion. Logic records become one byte a sample, with A in bit 0 and B in bit 1.
// capture_on_display chooses between the two from the scope's mode and frame settings. Each
// builder stops at the first pair that holds a code above 255, takes its rate from the matching
// samplerate function and records the settings as notes for the CSV comments.
std::string number_text(double v) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

} // namespace

std::size_t Capture::samples() const {
    // When both kinds are present, the length of the first analog channel counts.
    if (!analog.empty()) return analog.front().size();
    return logic.size();
}

uint64_t analog_samplerate_hz(int time_base, int device_model) {
    const double span = trigger_span(time_base, device_model);
    const double ms = time_per_div_ms(time_base);
    // Written as !(x > 0) so that a span or time per division that is NaN, zero or negative gives
    // 0 Hz rather than a division by it.
    if (!(span > 0) || !(ms > 0)) return 0;
    // Rounded to the nearest hertz: a span of 4000 at 3 ms/div is 133333.3 and becomes 133333.
    return static_cast<uint64_t>(std::llround(span * 100.0 / ms));
}

uint64_t logic_samplerate_hz(int rate_index) {
    const uint32_t period = logic_rate(rate_index).period_ns;
    // External-clock rates, and any rate without a period, get a nominal 1 MHz so that exported
    // times stay finite.
    if (is_external_clock_rate(rate_index) || period == 0) return 1'000'000;
    // Integer division truncates: a period of 3 ns gives 333333333 Hz.
    return 1'000'000'000ull / period;
}

Capture analog_capture(std::span<const uint16_t> frame, const TextScaling& sc, const AnalogFrameInfo& info) {
    // An odd last entry has no partner and is dropped.
    std::size_t pairs = frame.size() / 2;
    for (std::size_t k = 0; k < pairs; ++k)
        if (frame[2 * k] > 255 || frame[2 * k + 1] > 255) {
            pairs = k;
            break;
        }
    Capture c;
    c.samplerate_hz = analog_samplerate_hz(info.time_base, info.device_model);
    c.analog_names = {"A", "B"};
    // Both channels get the same length, as Capture::analog requires.
    c.analog.assign(2, std::vector<float>(pairs));
    for (std::size_t k = 0; k < pairs; ++k) {
        c.analog[0][k] = static_cast<float>(
            calibration::raw_to_volts(frame[2 * k], sc.a_position, sc.a_volts_per_div, sc.counts_per_div));
        c.analog[1][k] = static_cast<float>(
            calibration::raw_to_volts(frame[2 * k + 1], sc.b_position, sc.b_volts_per_div, sc.counts_per_div));
    }
    c.trigger_sample = info.trigger_sample;
    c.notes = {
        {"sample rate", std::to_string(c.samplerate_hz) + " Hz"},
        {"time base", std::to_string(info.time_base) + " (" + std::string(time_base_label(info.time_base)) + ")"},
        {"A volts/div", std::to_string(info.a_volt_div) + " (" + number_text(sc.a_volts_per_div) + " V)"},
        {"B volts/div", std::to_string(info.b_volt_div) + " (" + number_text(sc.b_volts_per_div) + " V)"},
        {"A position", std::to_string(sc.a_position)},
        {"B position", std::to_string(sc.b_position)},
        {"model", std::to_string(info.device_model)},
        {"trigger sample", std::to_string(info.trigger_sample)},
    };
    return c;
}

Capture logic_capture(const LogicSettings& s, std::span<const uint16_t> entries, int64_t trigger_sample) {
    // sample_count counts samples, eight to an entry pair, so 800 samples allow at most 100 pairs;
    // a count of zero or less gives an empty capture.
    std::size_t pairs = std::min<std::size_t>(s.sample_count > 0 ? s.sample_count / 8 : 0, entries.size() / 2);
    for (std::size_t k = 0; k < pairs; ++k)
        if (entries[2 * k] > 255 || entries[2 * k + 1] > 255) {
            pairs = k;
            break;
        }
    Capture c;
    c.samplerate_hz = logic_samplerate_hz(s.rate_index);
    c.logic_names = {"A", "B"};
    c.logic.resize(8 * pairs);
    for (std::size_t k = 0; k < pairs; ++k)
        for (int bit = 0; bit < 8; ++bit) {
            // Sample 8k + bit takes bit 7 - bit of entry k, so an A entry of 0x80 sets A only in
            // sample 8k.
            const int a = (entries[2 * k] >> (7 - bit)) & 1;
            const int b = (entries[2 * k + 1] >> (7 - bit)) & 1;
            c.logic[8 * k + static_cast<std::size_t>(bit)] = static_cast<uint8_t>(a | (b << 1));
        }
    c.trigger_sample = trigger_sample;
    c.notes = {
        {"sample rate", std::to_string(c.samplerate_hz) + " Hz"},
        {"logic rate", std::to_string(s.rate_index) + " (" + std::string(logic_rate(s.rate_index).knob_text) + ")"},
        {"trigger sample", std::to_string(trigger_sample)},
    };
    return c;
}

Capture capture_on_display(Scope& scope) {
    const ScopeContext& ctx = scope.context();
    const std::span<const uint16_t> frame =
        scope.frame_samples() ? std::span<const uint16_t>(scope.frame_samples(), scope.frame_length())
                              : std::span<const uint16_t>();
    if (scope.logic_mode)
        return logic_capture(ctx.logic_frame_settings, frame, centred_trigger_sample(ctx.logic_frame_settings));
    const Torv& s = ctx.frame_settings;
    return analog_capture(frame, text_scaling(s, ctx.counts_per_div),
                          {s.time_base, ctx.device_model, s.a_volt_div, s.b_volt_div, scope.trigger_position()});
}

} // namespace orv::files
