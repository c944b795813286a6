// SPDX-License-Identifier: MIT
// A capture as other programs see it: evenly spaced samples of named channels at one sample
// rate, analog channels in volts and logic channels as bits of one byte a sample. The sigrok
// session and CSV writers take it; their readers give it back. The frames of the scope and the
// logic analyser become captures here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/text_export.h"
#include "core/logic/logic_settings.h"

namespace orv {
class Scope;
}

namespace orv::files {

struct Capture {
    uint64_t samplerate_hz = 0;
    std::vector<std::string> analog_names;  // "A", "B"
    std::vector<std::vector<float>> analog; // volts; one vector per name, all the same length
    std::vector<std::string> logic_names;   // bit k of a logic byte is logic_names[k]
    std::vector<uint8_t> logic;             // one byte per sample
    // The sample at time zero (the trigger point); may lie outside the samples.
    int64_t trigger_sample = 0;
    // What the samples were taken with, as "name: value" lines of a CSV file's comments.
    std::vector<std::pair<std::string, std::string>> notes;

    std::size_t samples() const;
    bool is_logic() const { return !logic_names.empty(); }
};

// Samples per second of the scope's frames at a time base: a trigger span of samples covers the
// ten divisions. Rounded to whole hertz.
uint64_t analog_samplerate_hz(int time_base, int device_model);
// The logic analyser's rate; the external-clock rates have no period and count one sample a
// microsecond, as the VCD export does.
uint64_t logic_samplerate_hz(int rate_index);

// The pair at time zero of a data file's frame. The file keeps no trigger position; this is where
// the default trigger and view positions put it (Scope::trigger_position: three pairs past the
// middle).
constexpr int64_t dat_trigger_sample(std::size_t pairs) { return static_cast<int64_t>(pairs / 2) + 3; }

// A scope frame (A, B interleaved, raw codes) in volts. The capture ends before the first pair
// holding the end-of-data code.
struct AnalogFrameInfo {
    int time_base = 0;
    int device_model = 1;
    int a_volt_div = 0;
    int b_volt_div = 0;
    int64_t trigger_sample = 0;
};
Capture analog_capture(std::span<const uint16_t> frame, const TextScaling& scaling, const AnalogFrameInfo& info);

// A logic frame record (A, B interleaved, eight samples an entry, the earliest in bit 7): A in
// bit 0 and B in bit 1 of each byte. The capture ends where the frame does (vcd_writer.h).
Capture logic_capture(const LogicSettings& frame_settings, std::span<const uint16_t> entries,
                      int64_t trigger_sample);

// The frame on display: a logic frame in logic mode, else the scope frame in volts with the
// frame's own settings and the trigger point as time zero.
Capture capture_on_display(Scope& scope);

} // namespace orv::files
