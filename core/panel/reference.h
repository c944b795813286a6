// SPDX-License-Identifier: MIT
// The reference waveforms REF1 and REF2: one channel's volts against time from its time zero
// (the trigger point), so they can be drawn at any time and volts scale; the scales they were
// taken with; a vertical offset; shown or hidden. Taken from the frame on display or loaded from a
// data file (channel A or B), a CSV file or a sigrok session (the column or channel named A or
// B, else the first). A sigrok session keeps no trigger point: its time zero is where a data
// file's is, so a session converted from a data file gives the same reference. Kept across a
// restart in the setup folder: "refN.sr" holds the samples, "references.cfg" the rest (written
// through a renamed temporary file). No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/text_export.h"
#include "core/scope/program_folder.h"

namespace orv {
struct ScopeContext;
}

namespace orv::files {
struct Capture;
}

namespace orv::panel {

inline constexpr int kReferences = 2;
inline constexpr std::string_view kReferencesSetupFile = "references.cfg";

struct Reference {
    std::vector<float> volts;
    uint64_t samplerate_hz = 0;
    int64_t trigger_sample = 0;
    int time_base = 7;         // the scales it was taken with
    double volts_per_div = 1.0;
    double offset_volts = 0.0; // moved up (+) or down
    bool shown = true;
    int channel = 0;           // 0 A, 1 B: the channel taken or asked for, whose knob scales it
    std::string source;        // "A", "B" or the file's name

    bool empty() const { return volts.empty(); }
    bool operator==(const Reference&) const = default;
};

// Channel `channel` (0 A, 1 B) of a scope frame: raw entries with their settings.
Reference reference_from_frame(std::span<const uint16_t> entries, const files::TextScaling& scaling, int channel,
                               int time_base, int device_model, int64_t trigger_sample);

// Channel `channel` of a capture (the one named A or B as asked, else the first), with the time
// base and volts/div its notes hold.
Reference reference_from_capture(const files::Capture& c, int channel, std::string source);

struct ReferenceLoad {
    bool ok = false;
    std::string message; // why the file was refused; the reference in use stays
    Reference reference;
};
// By the extension: .dat (scaled with the program's calibration and probe factors, as the
// window opens it), .csv or .sr.
ReferenceLoad load_reference(const std::string& path, int channel, const ScopeContext& ctx);

bool save_references(const ProgramFolder& folder, const std::array<Reference, kReferences>& refs);
std::array<Reference, kReferences> load_references(const ProgramFolder& folder);

} // namespace orv::panel
