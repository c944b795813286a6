// SPDX-License-Identifier: MIT
#include "core/panel/reference_measurements.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/readout_text.h"

namespace orv::panel {
namespace {

// Builds "<label> <value> <unit>" through ReadoutText; both helpers below serve
// reference_readout_texts only.
std::string volts_text(std::string_view label, double v) {
    ReadoutText t;
    t.append(label).append(" ");
    // The unit is chosen by magnitude, so negatives follow the same rule: 2.5 gives "2.500 V",
    // -0.25 gives "-250.0 mV", and 0 gives "0.0 mV".
    if (std::fabs(v) >= 1.0) t.append_fixed(v, 3).append(" V");
    else t.append_fixed(v * 1000.0, 1).append(" mV");
    return t.str();
}

std::string frequency_text(std::string_view label, double hz) {
    ReadoutText t;
    t.append(label).append(" ");
    if (hz >= 1e6) t.append_fixed(hz * 1e-6, 3).append(" MHz");
    else if (hz >= 1e3) t.append_fixed(hz * 1e-3, 3).append(" kHz");
    else if (hz > 0.0) t.append_fixed(hz, 3).append(" Hz");
    else t.append("-- Hz");
    return t.str();
}

} // namespace

ReferenceReadings measure_reference(const Reference& r) {
    ReferenceReadings out;
    if (r.volts.empty()) return out;
    out.measured = true;
    double sum = 0, squares = 0;
    // Seeding both extremes with the first sample, not with zero, keeps the maximum of an
    // all-negative trace negative.
    out.max = out.min = r.volts.front();
    for (const float v : r.volts) {
        sum += v;
        // The square is taken in double, so the sum of squares of a long trace keeps its
        // precision.
        squares += static_cast<double>(v) * v;
        out.max = std::max(out.max, static_cast<double>(v));
        out.min = std::min(out.min, static_cast<double>(v));
    }
    const double n = static_cast<double>(r.volts.size());
    out.avg = sum / n;
    out.rms = std::sqrt(squares / n);
    out.pp = out.max - out.min;

    // Rising crossings of the middle of the swing, with a tenth of the swing as hysteresis so
    // noise on a slow edge is not counted twice.
    if (r.samplerate_hz == 0 || !(out.pp > 0)) return out;
    // The band is 10% of the swing, centred on the middle: a 0 to 3.2 V trace has middle 1.6 V and
    // band 1.44 to 1.76 V. Samples inside the band leave the state as it was.
    const double middle = (out.max + out.min) / 2, half_band = out.pp * 0.05;
    int state = 0; // -1 below the band, +1 above, 0 not yet known
    std::size_t first = 0, last = 0, rising = 0;
    for (std::size_t i = 0; i < r.volts.size(); ++i) {
        const double v = r.volts[i];
        if (v < middle - half_band) {
            state = -1;
        } else if (v > middle + half_band && state <= 0) {
            if (state < 0) {
                if (rising++ == 0) first = i;
                last = i;
            }
            state = 1;
        }
    }
    // Crossings are measured from the first to the last counted one, giving whole periods. For
    // example, 5 crossings at 1 MHz from sample 100 to 900 give 4 × 1e6 / 800 = 5000 Hz.
    if (rising >= 2 && last > first)
        out.frequency_hz = static_cast<double>(rising - 1) * static_cast<double>(r.samplerate_hz) /
                           static_cast<double>(last - first);
    return out;
}

std::array<std::string, 6> reference_readout_texts(const ReferenceReadings& r, std::string_view name) {
    const std::string n(name);
    return {volts_text(n + ": Vavg=", r.avg), volts_text(n + ": Vrms=", r.rms), volts_text(n + ": Vmax=", r.max),
            volts_text(n + ": Vmin=", r.min), volts_text(n + ": Vpp=", r.pp), frequency_text(n + ": Freq=", r.frequency_hz)};
}

} // namespace orv::panel
