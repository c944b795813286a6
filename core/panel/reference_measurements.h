// SPDX-License-Identifier: MIT
// The panel's six measurements of a channel read on a reference waveform: average, RMS, maximum,
// minimum, peak-to-peak and frequency, from the reference's own volts and samplerate, in the
// panel's text form ("REF1: Vpp= 3.200 V"). The offset it was moved by is not part of the signal.
// No Qt.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/panel/reference.h"

namespace orv::panel {

struct ReferenceReadings {
    bool measured = false; // false: an empty reference
    double avg = 0, rms = 0, max = 0, min = 0, pp = 0;
    double frequency_hz = 0; // 0: fewer than two rising crossings, or no samplerate
};

ReferenceReadings measure_reference(const Reference& r);

// "REF1: Vavg= ...", "...: Vrms= ...", Vmax, Vmin, Vpp, Freq; volts as the panel writes them
// (three decimals in V from 1 V, else one in mV), the frequency in Hz, kHz or MHz, "-- Hz" without.
std::array<std::string, 6> reference_readout_texts(const ReferenceReadings& r, std::string_view name);

} // namespace orv::panel
