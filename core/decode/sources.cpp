// SPDX-License-Identifier: MIT
#include "core/decode/sources.h"

#include <algorithm>

#include "core/logic/logic_rates.h"
#include "core/scope/tables.h"

namespace orv::decode {

// Turns frames into one byte a sample for the decoders. unpack_logic spreads each pair of logic
// entries into eight samples. Thresholder::convert compares every analog code of inputs A and B
// with a level and a hysteresis band, and keeps the last bit, the change flags and the extremes in
// its members from one call to the next. The two samplerate functions give the rate that goes with
// each kind of frame.
void unpack_logic(std::span<const uint16_t> entries, std::vector<uint8_t>& out) {
    for (std::size_t k = 0; k + 1 < entries.size(); k += 2) {
        const uint16_t a = entries[k], b = entries[k + 1];
        // A code above 255 in either entry ends the record; samples already appended stay in
        // `out`.
        if (a > 255 || b > 255) return;
        // Bit 7 comes first: an A entry of 0x80 and a B entry of 0x01 give the samples 1, 0, 0, 0,
        // 0, 0, 0, 2.
        for (int bit = 7; bit >= 0; --bit)
            out.push_back(static_cast<uint8_t>(((a >> bit) & 1) * kBitA | ((b >> bit) & 1) * kBitB));
    }
}

void Thresholder::reset() { *this = Thresholder{}; }

void Thresholder::convert(std::span<const uint16_t> pairs, const AnalogScaling& scaling,
                          const std::array<Threshold, 2>& threshold, bool whole_frame, std::vector<uint8_t>& out) {
    std::size_t n = 0;
    while (n + 1 < pairs.size() && pairs[n] <= 255 && pairs[n + 1] <= 255) n += 2;
    if (whole_frame) {
        // A frame restarts the extremes, so its automatic level ignores earlier calls; a stream
        // keeps widening them.
        lowest_ = {256, 256};
        highest_ = {-1, -1};
    }
    // Codes fall as volts rise; everything below is in codes, with the level and band converted.
    std::array<double, 2> low_edge{}, high_edge{};
    std::array<int, 2> steady_bit{-1, -1};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        for (std::size_t i = ch; i < n; i += 2) {
            lowest_[ch] = std::min<int>(lowest_[ch], pairs[i]);
            highest_[ch] = std::max<int>(highest_[ch], pairs[i]);
        }
        // Extremes of 50 and 200 give a span of 150 and a middle of 125; with an automatic level
        // the band runs from 117.5 to 132.5.
        const double span = highest_[ch] - lowest_[ch];
        const double middle = (highest_[ch] + lowest_[ch]) / 2.0;
        const double per_volt = scaling.counts_per_div / (scaling.volts_per_div[ch] > 0 ? scaling.volts_per_div[ch] : 1.0);
        // With position 0, 25 counts a division and 1 V a division, a level of 1 V becomes code
        // 127 - 25 = 102.
        const double level = threshold[ch].automatic ? middle : 127.0 - scaling.position[ch] - threshold[ch].volts * per_volt;
        // A high bit is a code below the band, a low bit one above it.
        low_edge[ch] = level - span / 20.0;
        high_edge[ch] = level + span / 20.0;
        if (threshold[ch].automatic && span < kMinimumSwingCodes) {
            // No swing to find a middle in: the input is one level throughout, high when it sits
            // clearly above 0 V.
            steady_bit[ch] = middle < 127.0 - scaling.position[ch] - kMinimumSwingCodes ? 1 : 0;
        }
    }
    out.reserve(out.size() + n / 2);
    for (std::size_t i = 0; i < n; i += 2) {
        uint8_t sample = 0;
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const int code = pairs[i + ch];
            int& s = state_[ch];
            int next = s;
            // While the bit is still unknown (-1 since reset), the level alone decides it; after
            // that, a code inside the band keeps the previous bit.
            if (steady_bit[ch] >= 0) next = steady_bit[ch];
            else if (s < 0) next = code < (low_edge[ch] + high_edge[ch]) / 2.0 ? 1 : 0;
            else if (code < low_edge[ch]) next = 1;
            else if (code > high_edge[ch]) next = 0;
            // The first bit decided after reset() does not count as a change.
            if (s >= 0 && next != s) changed_[ch] = true;
            s = next;
            if (s) sample |= ch == 0 ? kBitA : kBitB;
        }
        out.push_back(sample);
    }
}

double analog_samplerate(int time_base, int device_model, bool packet_rate) {
    const double ms_per_div = time_per_div_ms(time_base);
    // A trigger span of samples covers ten divisions of ms_per_div milliseconds, so the rate is
    // span x 100 / ms; 4000 samples at 0.5 ms/div give 800000 Hz.
    const double rate = trigger_span(time_base, device_model) * 100.0 / ms_per_div;
    return packet_rate ? rate * decimation_step(time_base, device_model) / 2.0 : rate;
}

double logic_samplerate(int rate_index) {
    const uint32_t ns = logic_rate(rate_index).period_ns;
    return ns == 0 ? 0.0 : 1e9 / ns;
}

} // namespace orv::decode
